// DATE to text.
#include "date_text.h"

#include <cmath>
#include <cstdio>

namespace com::detail {

namespace {

constexpr double kFirstDay = -657434.0;  // 1 January 100
constexpr double kLastDay = 2958465.0;   // 31 December 9999
constexpr long kSecondsPerDay = 24 * 60 * 60;

struct CivilDate {
    long year;
    unsigned month;
    unsigned day;
};

// Days since 1 January 1970 to the proleptic Gregorian calendar.
CivilDate FromDays(long days) {
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const long year = static_cast<long>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

constexpr long kDaysFrom1899To1970 = 25569;

}  // namespace

std::optional<std::string> DateText(DATE value, DWORD flags) {
    if (!(value >= kFirstDay - 1 && value <= kLastDay + 1)) return std::nullopt;
    // The day counts toward zero; the time of day is the fraction's magnitude
    // (-1.25 is 29 December 1899, 06:00).
    double dayPart = std::trunc(value);
    long seconds = std::lround(std::fabs(value - dayPart) * kSecondsPerDay);
    if (seconds == kSecondsPerDay) {
        seconds = 0;
        dayPart += value < 0 ? -1 : 1;
    }
    if (dayPart < kFirstDay || dayPart > kLastDay) return std::nullopt;
    const long days = static_cast<long>(dayPart);

    const bool showDate = !(flags & VAR_TIMEVALUEONLY) && (days != 0 || (flags & VAR_DATEVALUEONLY));
    const bool showTime = !(flags & VAR_DATEVALUEONLY) && (seconds != 0 || !showDate);
    char buffer[48];
    int length = 0;
    if (showDate) {
        const CivilDate date = FromDays(days - kDaysFrom1899To1970);
        length = std::snprintf(buffer, sizeof buffer, "%02u/%02u/%04ld", date.month, date.day, date.year);
    }
    if (showTime) {
        length +=
            std::snprintf(buffer + length, sizeof buffer - static_cast<std::size_t>(length), "%s%02ld:%02ld:%02ld",
                          showDate ? " " : "", seconds / 3600, seconds / 60 % 60, seconds % 60);
    }
    return std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace com::detail
