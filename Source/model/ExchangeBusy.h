#pragma once
// Set while the data exchange exports or imports book data. Account and account-group changes
// send no navigation-refresh notice while it is set: the importer makes many of them in a row and
// the main window rebuilds its navigation once at the end. User interface thread only.

// False at program start.
extern bool ExchangeBusy;

// Sets ExchangeBusy for its lifetime and puts back the value it found, so an export or import that
// ends early (an error, an exception) never leaves the flag set.
class TExchangeBusyScope
{
public:
    TExchangeBusyScope();
    ~TExchangeBusyScope();
    TExchangeBusyScope(const TExchangeBusyScope &) = delete;
    TExchangeBusyScope &operator=(const TExchangeBusyScope &) = delete;

private:
    bool m_previous;
};
