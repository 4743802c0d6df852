#pragma once
// One vehicle model found for a vehicle type number.

struct CarDBEntry
{
    int modelId = 0;
    int makeId = 0;
    bool afs = false;
};
