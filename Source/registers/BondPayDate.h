#pragma once
// The next coupon date of a treasury bond as the bond register's balance detail shows it.
#include "JetDate.h"

#include <QString>

// The coming coupon of a bond that pays on PayDate1 and PayDate2 every year ("MM月dd日"), seen on
// Today. Only month and day of the coupon dates count; a date of 0 is none. With both set, a first
// coupon on Today is still to come, a second one on Today after the first has passed is not; when
// both have passed this year the first of next year is named. 29 February counts as 28 February in
// a common year. Empty when the bond has no coupon date.
QString NextPayDateText(TDateTime PayDate1, TDateTime PayDate2, TDateTime Today);
