#pragma once
// Precondition checks of the workshop-network library.
//
// A violated precondition is a caller error. Debug and test builds stop with
// the condition text; release builds (NDEBUG) must never kill the GUI on the
// device, so there the text only goes to standard error and the checked
// function returns the result it defines for that case.

// Reports a failed precondition `text` at `file`:`line` on standard error and
// aborts, unless the library was built with NDEBUG.
void AwnAssertFailed(const char *text, const char *file, int line);

// Checks `cond`; when it fails, reports `text` and returns `result` from the
// enclosing function (reached only in NDEBUG builds).
#define AWN_ASSERT_RET(cond, text, result)                                     \
    do {                                                                       \
        if (!(cond)) {                                                         \
            AwnAssertFailed((text), __FILE__, __LINE__);                       \
            return result;                                                     \
        }                                                                      \
    } while (0)

// The same for functions without a result.
#define AWN_ASSERT_VOID(cond, text)                                            \
    do {                                                                       \
        if (!(cond)) {                                                         \
            AwnAssertFailed((text), __FILE__, __LINE__);                       \
            return;                                                            \
        }                                                                      \
    } while (0)
