#pragma once
// The broker pairs the simulator knows: each with the size of its record and
// whether the GUI program sends it. Faults and commands name pairs as
// "APP/MSG"; only pairs of this table are accepted.

#include <QString>

#include <cstdint>
#include <optional>

namespace devsim {

struct PairInfo
{
    uint32_t appId;
    uint32_t msgId;
    uint32_t recordSize;    // bytes a receiver reads
    bool sentByGui;         // the hub subscribes every such pair
};

// The whole table, ended by a row of zeros.
const PairInfo *pairTable();

// The row of (appId, msgId), or null.
const PairInfo *findPair(uint32_t appId, uint32_t msgId);

// Parses "APP/MSG" into a known pair.
std::optional<PairInfo> parsePair(const QString &text);

QString pairText(uint32_t appId, uint32_t msgId);

} // namespace devsim
