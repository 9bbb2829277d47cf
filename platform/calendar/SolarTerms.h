#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The 24 solar terms: the moments the sun's apparent longitude reaches a multiple of 15 degrees, at Beijing time.
namespace vm::solarterms {

// Terms in the order they fall in a Gregorian year: 0 is 小寒 (285 degrees), 5 is 春分 (0), 23 is 冬至 (270).
QString name(int index);
// The moment of a term in a Gregorian year at Beijing time (offset UTC+8); about a minute from the true moment in
// 1900-2100.
QDateTime moment(int year, int index);
// The term whose moment falls on the date; -1 for none.
int termOn(const QDate& date);
// The sun's apparent longitude in degrees [0, 360) at a Julian ephemeris day.
double apparentLongitude(double jde);
// Terrestrial minus universal time in seconds for a (fractional) year.
double deltaT(double year);

} // namespace vm::solarterms
