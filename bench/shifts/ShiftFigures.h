#pragma once

#include <QDate>

#include <optional>

// The sales of the benchmark data set of report E, as the set-up writes
// them into possum and as the floor holds them in memory: every store sells
// on six days of seven (not on Mondays), on three shifts but for the third
// one on Tuesdays. Amounts are whole tenths from 3,000.0 to 7,999.9.
namespace rzt::bench::shifts {

inline constexpr int kShifts = 3;

inline QDate firstDay()
{
    return QDate(2024, 1, 1);
}

// The amount in tenths of store (from 0) on day (from 0) and shift (from
// 0); none when the store did not sell then.
inline std::optional<long> tenths(int store, int day, int shift)
{
    const int weekday = firstDay().addDays(day).dayOfWeek(); // 1 Monday
    if (weekday == 1 || (weekday == 2 && shift == 2))
        return std::nullopt;
    const long mixed = (long(store) * 7919 + long(day) * 104729 + long(shift) * 31337) % 50000;
    return 30000 + mixed;
}

} // namespace rzt::bench::shifts
