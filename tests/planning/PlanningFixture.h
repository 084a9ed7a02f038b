#pragma once
// What the planning tests share: the entry tests' book (cash 1, salary card 2, dollar cash 3,
// exchange account 4, in yuan but 3), settings with an ini file of their own, the book's reminder
// engine, the planning windows installed, and message boxes answered from a queue (Yes or OK when
// it is empty).
#include "EntryFixture.h"

#include "Planning.h"
#include "PlanningKit.h"

#include "ColorUnit.h"
#include "IniUnt.h"
#include "Reminder.h"
#include "IncExp.h"
#include "Schedule.h"
#include "TransType.h"
#include "SettingUT.h"

#include <deque>

namespace plantest {

using namespace entrytest;

inline TDateTime day(int Y, int M, int D) { return jetdate::encodeDate(Y, M, D); }

class PlanningTest : public EntryTest
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        if (HasFatalFailure())
            return;
        m_savedSettings = Settings;
        TDBConnect *book = CurrentConnection; // the settings designate a connection of their own
        m_settings = std::make_unique<TSettings>(false, folder.path());
        CurrentConnection = book;
        Settings = m_settings.get();
        SetMessageBoxHook([this](const QString &text, const QString &, int flags) {
            boxes.push_back({text, flags});
            if (answers.empty())
                return (flags & MB_TYPEMASK) == MB_OK ? IDOK : IDYES;
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
        InstallReminderLinks();
        m_savedReminder = BookReminder;
        BookReminder = new TReminder(Settings->IniFile());
        m_savedToday = planning::TodaySource();
        boxes.clear();
    }
    void TearDown() override
    {
        planning::TodaySource() = m_savedToday;
        delete BookReminder;
        BookReminder = m_savedReminder;
        Settings = m_savedSettings;
        m_settings.reset();
        EntryTest::TearDown();
    }

    TLsIniFile &ini() { return *Settings->IniFile(); }
    QStringList boxTexts() const
    {
        QStringList out;
        for (const Box &b : boxes)
            out << b.text;
        return out;
    }
    int planCount() { return count(QStringLiteral("from TBSchedule")); }
    // A plan row written as the book keeps it.
    int addPlan(const QString &Name, int Type, int Cyc, int Frequency, TDateTime Begin, int Repeat, int Executed = 0,
                bool Ended = false, int AcctId = 0, int Ahead = 3)
    {
        exec(QStringLiteral("insert into TBSchedule (AcctID,[Describe],BeginDate,Cyc,Frequency,[Type],RepeatTimes,AheadDays,"
                            "PlanTransId,AutoExecute,ExcutedTimes,EndFlag) values (%1,\"%2\",#%3#,%4,%5,%6,%7,%8,0,false,%9,%10)")
                 .arg(AcctId)
                 .arg(Name, jetdate::formatDate(Begin))
                 .arg(Cyc)
                 .arg(Frequency)
                 .arg(Type)
                 .arg(Repeat)
                 .arg(Ahead)
                 .arg(Executed)
                 .arg(Ended ? QStringLiteral("true") : QStringLiteral("false")));
        return value(QStringLiteral("select max(ID) as M from TBSchedule"), QStringLiteral("M")).toInt();
    }
    int addNote(const QString &Content, TDateTime Day)
    {
        exec(QStringLiteral("insert into TBDiary (Content,TheDate) values (\"%1\",#%2#)").arg(Content, jetdate::formatDateTime(Day)));
        return value(QStringLiteral("select max(ID) as M from TBDiary"), QStringLiteral("M")).toInt();
    }
    static TDateTime today() { return jetdate::today(); }

    std::deque<int> answers;

private:
    std::unique_ptr<TSettings> m_settings;
    TSettings *m_savedSettings = nullptr;
    TReminder *m_savedReminder = nullptr;
    std::function<TDateTime()> m_savedToday;
};

} // namespace plantest
