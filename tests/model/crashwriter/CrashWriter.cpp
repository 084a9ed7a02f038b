// Writes transactions into a book without end, for a parent that kills it at random moments.
//   ls_crash_writer <book> <program folder> <log folder> <seed>
// Every transaction it saves has as many lines as its Sum1 says, so that a reader can tell a whole
// transaction from a torn one. It prints "ready" once the first save is stored.
#include "AcctObjBalance.h"
#include "StdTransaction.h"

#include <QCoreApplication>

#include <cstdio>
#include <random>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: ls_crash_writer <book> <program folder> <log folder> <seed>\n");
        return 2;
    }
    TErrProcess::SetLogFolder(QString::fromLocal8Bit(argv[3]));
    SetDBProgramPath(QString::fromLocal8Bit(argv[2]));
    TDBConnect conn;
    try {
        conn.SetDatabase(QString::fromLocal8Bit(argv[1]));
        conn.Open();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cannot open the book: %s\n", e.what());
        return 1;
    }
    CurrentConnection = &conn;
    TAcctObjBalance cache;
    AcctObjBalance = &cache;

    std::mt19937 random(unsigned(std::strtoul(argv[4], nullptr, 10)));
    auto pick = [&random](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    std::vector<int> ids;
    bool announced = false;
    for (;;) {
        const int action = pick(0, 9);
        TStdTransaction t;
        if (action >= 7 && !ids.empty()) {
            const size_t which = size_t(pick(0, int(ids.size()) - 1));
            if (!t.Load(ids[which]))
                return 1;
            // The run's first transaction stays, so that every run leaves at least one behind.
            if (action == 9 && which > 0) {
                if (!t.Delete())
                    return 1;
                ids.erase(ids.begin() + long(which));
                continue;
            }
        }
        const int lines = pick(1, 8);
        t.Statements.Clear();
        for (int i = 0; i < lines; ++i) {
            TStatement s;
            s.AcctID = pick(1, 4);
            s.CategoryID = 105;
            s.TransObjectID = 1;
            s.Amount = Currency::fromRaw(pick(-100000, 100000));
            t.Statements.Add(s);
        }
        t.Sum1 = Currency::fromUnits(lines);
        t.Category.TransType = TTT_Exp;
        t.Description = QStringLiteral("第%1笔").arg(ids.size());
        t.SetTransDate(jetdate::today() - pick(0, 400));
        const bool isNew = t.ID == 0;
        if (!t.Save())
            return 1;
        if (isNew)
            ids.push_back(t.ID);
        if (!announced) {
            std::printf("ready\n");
            std::fflush(stdout);
            announced = true;
        }
    }
}
