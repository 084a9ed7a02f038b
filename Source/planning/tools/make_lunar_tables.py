#!/usr/bin/env python3
"""Writes the packed lunar calendar tables of CnCalendar for the lunar years 1901 to 2050.

Run by hand (needs PyEphem: Debian package python3-ephem), never by the build:
    /usr/bin/python3 Source/planning/tools/make_lunar_tables.py > Source/planning/CnCalendarTables.cpp

Rules (those of the national standard for the Chinese calendar):
- every instant is taken in China standard time, UTC+8, and gives the calendar day it falls on;
  but the Republic's calendar of 1912 to 1928 was reckoned at Beijing's local mean time (116 deg 25 min
  E, UTC+7:45:40), so the new moons of those years are taken at that time: three months of 1914, 1916
  and 1920 whose new moon came a few minutes after midnight at UTC+8 begin the day before. The
  calendar of the years before 1912 was computed by the older methods of its day, which modern new
  moons at Beijing time do not reproduce (they would move the fourth month of 1906 to 04-23 where that
  calendar has 04-24); those years stay at UTC+8;
- a month begins on the day of a new moon;
- the month holding the winter solstice (solar longitude 270 degrees) is the eleventh;
- when 13 months lie between two eleventh months, the first of them holding no principal term
  (solar longitude a multiple of 30 degrees) is the leap month and repeats the number before it.
The 24 solar terms are the days the apparent solar longitude reaches a multiple of 15 degrees.
Events within 15 minutes of midnight are listed on stderr: check those days by hand.
"""
import math
import sys

import ephem

CST = 8 * ephem.hour
# Beijing's local mean time: 116 deg 25 min east is 7 h 45 min 40 s ahead of UTC.
BEIJING_LMT = (116 + 25 / 60.0) / 15 * ephem.hour
# The Republic's calendar at Beijing time: 1912-01-01 00:00 there to 1929-01-01 00:00 at UTC+8.
BEIJING_FROM = ephem.Date(ephem.Date('1912/1/1') - BEIJING_LMT)
CST_FROM = ephem.Date('1928/12/31 16:00')
NEAR = 15 * ephem.minute
near_midnight = []


def new_moon_offset(t):
    """The time of the calendar at the new moon t: Beijing local time from 1912 to 1928, else UTC+8."""
    return BEIJING_LMT if BEIJING_FROM <= t < CST_FROM else CST


def cst_day(t, what, offset=CST):
    """Calendar day (year, month, day) of instant t at offset from UTC (UTC+8 unless given)."""
    local = t + offset
    frac = (local + 0.5) % 1.0  # ephem dates count from noon
    if frac < NEAR or frac > 1 - NEAR:
        near_midnight.append((what, ephem.Date(local), offset))
    y, m, d = ephem.Date(local).tuple()[:3]
    return (y, m, int(d))


def ordinal(ymd):
    import datetime
    return datetime.date(*ymd).toordinal()


def sun_longitude(t):
    s = ephem.Sun(t)
    return math.degrees(ephem.Ecliptic(ephem.Equatorial(s.g_ra, s.g_dec, epoch=t), epoch=t).lon)


def term_time(target, guess):
    """Instant the apparent solar longitude reaches target degrees, near guess."""
    t = ephem.Date(guess)
    for _ in range(50):
        diff = (target - sun_longitude(t) + 180) % 360 - 180
        if abs(diff) < 1e-7:
            break
        t = ephem.Date(t + diff / 360 * 365.2422)
    return t


def solar_terms(year_from, year_to):
    """{(index 0..23 from 小寒, gregorian year): (y, m, d)} ; 小寒 is longitude 285."""
    out = {}
    for y in range(year_from, year_to + 1):
        for k in range(24):
            lon = (285 + 15 * k) % 360
            month = k // 2 + 1
            guess = ephem.Date('%d/%d/%d' % (y, month, 6 if k % 2 == 0 else 21))
            t = term_time(lon, guess)
            out[(y, k)] = (t, cst_day(t, 'term %d' % (k + 1)))
    return out


def main():
    terms = solar_terms(1899, 2052)
    principal = sorted(ordinal(d) for (y, k), (t, d) in terms.items() if k % 2 == 1)
    solstice = {y: ordinal(terms[(y, 23)][1]) for y in range(1899, 2052)}

    moons = []
    t = ephem.Date('1899/10/1')
    while t < ephem.Date('2052/3/1'):
        t = ephem.next_new_moon(t)
        moons.append(ordinal(cst_day(t, 'new moon', new_moon_offset(t))))
        t = ephem.Date(t + 1)

    def month_index(day):
        i = max(i for i, m in enumerate(moons) if m <= day)
        return i

    months = []  # (lunar year, number, leap, start ordinal, days)
    for y in range(1900, 2052):
        a = month_index(solstice[y - 1])  # eleventh month of the sui
        b = month_index(solstice[y])      # next eleventh month
        count = b - a
        leap_at = None
        if count == 13:
            for i in range(a + 1, b + 1):
                if not any(moons[i] <= p < moons[i + 1] for p in principal):
                    leap_at = i
                    break
        number = 11
        year = y - 1
        for i in range(a, b):
            if i != a:
                if i == leap_at:
                    months.append((year, number, True, moons[i], moons[i + 1] - moons[i]))
                    continue
                number += 1
                if number == 13:
                    number, year = 1, year + 1
            months.append((year, number, False, moons[i], moons[i + 1] - moons[i]))

    words, leaps = [], []
    for y in range(1901, 2051):
        ms = [m for m in months if m[0] == y]
        word, bit, leap = 0, 15, 0
        for (_, number, is_leap, start, days) in ms:
            if days == 30:
                word |= 1 << bit
            elif days != 29:
                raise SystemExit('month of %d days in %d' % (days, y))
            bit -= 1
            if is_leap:
                leap = number
        if len(ms) not in (12, 13):
            raise SystemExit('year %d has %d months' % (y, len(ms)))
        words.append(word)
        leaps.append(leap)

    term_bytes = []
    for y in range(1901, 2051):
        for m in range(1, 13):
            d1 = terms[(y, 2 * m - 2)][1]
            d2 = terms[(y, 2 * m - 1)][1]
            assert d1[1] == m and d2[1] == m, (y, m, d1, d2)
            h, l = 15 - d1[2], d2[2] - 15
            assert 6 <= h <= 12 and 3 <= l <= 9, (y, m, h, l)
            term_bytes.append(h << 4 | l)

    # Where the tables take over, lunar 1901 must start on 1901-02-19.
    first = [m for m in months if m[0] == 1901 and m[1] == 1 and not m[2]][0]
    assert first[3] == ordinal((1901, 2, 19)), first

    w = sys.stdout.write
    w('// Generated by tools/make_lunar_tables.py from computed new moons and solar terms; do not edit.\n')
    w('#include "CnCalendarTables.h"\n\nnamespace cncalendar {\n\n')
    w('const quint16 MonthLengths[150] = {\n')
    for i in range(0, 150, 10):
        w('    ' + ', '.join('0x%04X' % v for v in words[i:i + 10]) + ',  // %d\n' % (1901 + i))
    w('};\n\nconst quint8 LeapMonths[75] = {\n')
    packed = [leaps[i] << 4 | leaps[i + 1] for i in range(0, 150, 2)]
    for i in range(0, 75, 15):
        w('    ' + ', '.join('0x%02X' % v for v in packed[i:i + 15]) + ',  // %d\n' % (1901 + 2 * i))
    w('};\n\nconst quint8 SolarTerms[1800] = {\n')
    for i in range(150):
        w('    ' + ', '.join('0x%02X' % v for v in term_bytes[12 * i:12 * i + 12]) + ',  // %d\n' % (1901 + i))
    w('};\n\n} // namespace cncalendar\n')

    for what, when, offset in near_midnight:
        if ephem.Date('1900/12/1') <= when <= ephem.Date('2051/2/1'):
            zone = 'UTC+8' if offset == CST else 'Beijing'
            sys.stderr.write('near midnight (%s): %-10s %s\n' % (zone, what, when))


if __name__ == '__main__':
    main()
