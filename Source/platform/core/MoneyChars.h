#pragma once
// An amount's shortest exact decimal text written into a buffer without making a string: for the
// places that write or bind many amounts (the exchange document, a save's statements).
#include "Currency.h"

// "-1234.5", "100", "0.0001": the whole units, then the ten-thousandths without their trailing
// zeros; never "-0". Out holds at least 24 characters; returns the length written.
int MoneyChars(Currency Value, char *Out);
