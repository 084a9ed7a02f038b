/*
 * Keeps one global flag; an inner scope restores true, so nested use leaves it set.
 */
#include "ExchangeBusy.h"

bool ExchangeBusy = false;

TExchangeBusyScope::TExchangeBusyScope() : m_previous(ExchangeBusy) { ExchangeBusy = true; }

TExchangeBusyScope::~TExchangeBusyScope() { ExchangeBusy = m_previous; }
