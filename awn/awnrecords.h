#pragma once
// Records of the workshop-network library: the decoded data telegram, the
// order / vehicle-data record that begins with the same head, and a received
// message. Text members hold their wire field zero-terminated, without
// trailing blanks (sized field width + 1); times are time_t, number fields
// and flags int, real fields double, character fields char.

#include <cstddef>
#include <ctime>

// Size of the data area of a data telegram (its largest data length is
// AWN_DATA_MAX), and of the wire buffers.
#define AWN_DATA_SIZE 1848
#define AWN_DATA_MAX 1847
#define AWN_BUFFER_SIZE 2048

// The head that AWN_TELEGRAM and AWN_C_CUSTSERV share, member for member, so
// that it can be copied from one to the other.
#define AWN_TELEGRAM_HEAD                                                      \
    char Kind;          /* 'L', 'R', 'S', 'E' or 'B' */                        \
    char Version[6];    /* "03.00", "02.00", "01.75", ... */                   \
    char Sender[11];                                                           \
    char Receiver[11];                                                         \
    time_t Time;                                                               \
    char Type;          /* 'D', 'E', 'I', 'Q', 'U' */                          \
    char SubType;       /* '0'..'5', '9', 'C', 'K', 'L', 'M', 'R', 'V', 'X' */ \
    char Key1[11];                                                             \
    char Key2[11];                                                             \
    char Key3[16];                                                             \
    char Key4[26];                                                             \
    char Key5[11];                                                             \
    int Number;                                                                \
    char Text[81];                                                             \
    char DataKind;      /* 'D' data, 'F' file, 'E' record with a file */       \
    int DataLength;     /* 0..1847 */

// A decoded data telegram (kind 'S').
typedef struct AWN_TELEGRAM
{
    AWN_TELEGRAM_HEAD
    char Data[AWN_DATA_SIZE];
} AWN_TELEGRAM;

// A received message telegram (kind 'E').
typedef struct AWN_MESSAGE
{
    char Kind;
    char Version[6];
    char Sender[11];
    char Receiver[11];
    time_t Time;
    int Number;
    char Severity; // '1'..'9', 'E', 'F', 'M', 'W'
    char Text[81];
} AWN_MESSAGE;

// The fields of a workshop order (subtype '5'), in wire order. A member with
// a short and a long wire field is sized for the long one.
typedef struct AWN_ORDER
{
    char OrderText1[11];
    char OrderText2[31];
    char OrderText3[31];
    char OrderText4[31];
    char OrderText5[10];
    char OrderText6[31];
    char OrderText7[21];
    char OrderText8[21];
    char OrderText9[81];
    char DId[11];  // service id of the device type the order is for
    char OrderText10[11];
    char DLoc[11]; // location (device) working on the order
    time_t OrderTime1;
    time_t StartTime;
    time_t OrderTime3;
    time_t EndTime;
    char OrderText11[31];
    char Operator[31];
    char OrderText12[80];
    char State;    // ' ', 'A', 'F', 'I', 'T', '!'
    char OrderKey1[11];
    char OrderKey2[11];
    char OrderKey3[16]; // the licence plate, key of the vehicle-data query
    char OrderKey4[26];
    char OrderKey5[11];
    char OrderText13[21];
    char OrderText14[41];
    char OrderText15[11];
    time_t OrderTime5;
    char CompletionCode; // '0'..'7'
    int CompletionFlag;
    time_t OrderTime6;
    double OrderValue1;
    double OrderValue2;
    char OrderText16[23];
    // from data version 01.75
    char OrderText17[51];
    char OrderText18[7];
    char OrderText19[19];
    char OrderText20[31];
    char OrderText21[4];
    char OrderText22[7];
    char OrderText23[5];
    char OrderText24[7];
    char OrderText25[4];
    char OrderText26[2];
    char OrderText27[14];
    char OrderText28[11];
    char OrderText29[16];
    // from data version 02.00
    char OrderText30[19];
    char OrderText31[41];
    char OrderText32[11];
    char OrderText33[11];
    char OrderText34[21];
    char OrderText35[21];
    char OrderText36[101];
    char OrderText37[101];
    char OrderText38[21];
    char OrderText39[41];
    char OrderText40[41];
    char OrderText41[41];
    char OrderText42[41];
    char OrderText43[41];
    // from data version 03.00
    int OrderFlag2;
} AWN_ORDER;

// The vehicle data of an order (subtype '3'), in wire order. The byte
// ranges beside the named members are positions in the whole telegram (the
// data area begins at byte 201), both ends included.
typedef struct AWN_VEHICLE
{
    char VehicleText1[16];
    char VIN[26];          // bytes 216-240
    char KbaNr[11];        // bytes 241-250
    char Manufacturer[21]; // bytes 251-270
    char Model[41];        // bytes 271-310
    char Mileage[11];      // bytes 311-320
    time_t VehicleTime1;
    char VehicleText7[7];
    int VehicleNumber1;
    char VehicleChar1;
    int VehicleFlag1;
    int VehicleFlag2;
    char VehicleText8[7];
    char EngineCode[19]; // bytes 354-371
    char VehicleText10[16];
    char VehicleText11[11];
    time_t VehicleTime2;
    time_t VehicleTime3;
    int YearFrom; // bytes 425-428
    int YearTo;   // bytes 429-432
    char VehicleText12[7];
    char VehicleText13[5];
    char VehicleChar2;
    char VehicleChar3;
    char VehicleChar4;
    char VehicleChar5;
    char VehicleChar6;
    int VehicleFlag3;
    int VehicleNumber4;
    int VehicleNumber5;
    char VehicleText14[81];
    char VehicleText15[351];
    // from data version 01.75
    char VehicleText16[4];
    char VehicleText17[7];
    char VehicleText18[5];
    char TecDocId[7]; // bytes 898-903
    char VehicleText20[4];
    char VehicleText21[31];
    int VehicleFlag4;
    char VehicleText22[7];
    char VehicleText23[7];
    char VehicleText24[7];
    char VehicleChar7;
    int VehicleNumber6;
    char VehicleChar8;
    char VehicleText25[21];
    int VehicleNumber7;
    int VehicleNumber8;
    char VehicleChar9;
    // from data version 02.00
    char VehicleText26[19];
    char VehicleText27[11];
    char VehicleText28[21];
    char VehicleText29[11];
    char VehicleText30[21];
    char VehicleText31[11];
    char VehicleText32[21];
    char VehicleText33[41];
    char VehicleText34[21];
    char VehicleText35[31];
    time_t VehicleTime4;
    int VehicleFlag5;
    int VehicleFlag6;
    // from data version 03.00
    int VehicleNumber9;
} AWN_VEHICLE;

// An order or vehicle-data record: the telegram head, then the fields of
// the variant that the subtype names. Always handled as one block.
typedef struct ccustomerservice
{
    AWN_TELEGRAM_HEAD
    union
    {
        AWN_ORDER Order;     // subtype '5'
        AWN_VEHICLE Vehicle; // subtype '3'
    };
} AWN_C_CUSTSERV;

// Bytes of the head that AWN_TELEGRAM and AWN_C_CUSTSERV share.
#define AWN_HEAD_SIZE offsetof(AWN_TELEGRAM, Data)

static_assert(offsetof(AWN_C_CUSTSERV, DataLength) == offsetof(AWN_TELEGRAM, DataLength),
              "the record must begin with the telegram's head");
