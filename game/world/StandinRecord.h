#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Stand-ins record the calls they take so tests can read them back. The
// running game drives them every frame too, so the record keeps only the
// newest entries instead of growing for as long as the game runs.
inline constexpr std::size_t kStandinRecordLimit = 65536;

inline void AppendStandinRecord(std::vector<std::string>& record, std::string entry)
{
    if (record.size() >= kStandinRecordLimit)
        record.erase(record.begin(), record.begin() + kStandinRecordLimit / 2);
    record.push_back(std::move(entry));
}
