/*
 * Runs TLsIniFile on files in a temporary folder and judges it both by what its readers return and
 * by the exact bytes left on disk. The fixture class names the ini file but does not write it; a
 * test brings it into being with copyFixture, put or one of the writers. Texts given to put are
 * encoded as GBK, while bytes() returns the raw file, so a changed encoding, line end or
 * neighbouring line shows up. Tests that edit the copied fixture take m_original, make the same
 * edit by hand and compare the two byte arrays.
 */
#include "IniUnt.h"

#include "Gbk.h"
#include "TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const QString Fixture = QStringLiteral(LARKSPEND_TEST_DATA "/fixtures/ini/Larkspend-gbk.ini");

class IniFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        // Nothing is written here, so a test that reads at once sees the case of a file that does
        // not exist.
        ini.FileName = m_tmp.file(QStringLiteral("Larkspend.ini"));
    }
    // The GBK fixture, as another program wrote it.
    void copyFixture()
    {
        m_original = testenv::readAll(Fixture);
        // A fatal assertion leaves just this helper, not the test that called it; after a failure
        // here the test goes on without an ini file and its later checks fail too.
        ASSERT_FALSE(m_original.isEmpty());
        testenv::writeAll(ini.FileName, m_original);
    }
    void put(const QString &text) { testenv::writeAll(ini.FileName, gbk::encode(text)); }
    QByteArray bytes() const { return testenv::readAll(ini.FileName); }
    static QByteArray gbkBytes(const QString &text) { return gbk::encode(text); }
    // Replaces the whole permission set, so the owner's write bit goes as well. Call it after the
    // file has its contents.
    void makeReadOnly()
    {
        QFile::setPermissions(ini.FileName, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }

    testenv::TempFolder m_tmp;
    QByteArray m_original;
    TLsIniFile ini;
};

} // namespace

TEST_F(IniFile, ReadsAGbkFileWrittenElsewhere)
{
    copyFixture();
    // The section is asked for as "larkspend" here and as "Larkspend" further down, and the next
    // line spells the key in lower case too: section and key names have to match without regard to
    // case.
    EXPECT_EQ(ini.ReadStr(QStringLiteral("larkspend"), QStringLiteral("用户名称")), QStringLiteral("张三"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("COLORSCHEME"), QStringLiteral("schemename"), {}), QStringLiteral("经典蓝"));
    // Its name and value hold double-byte characters whose second byte is ']' or '['.
    EXPECT_EQ(ini.ReadStr(QStringLiteral("廬山设置"), QStringLiteral("地址")), QStringLiteral("嶽麓山廬"));
    // The default 9 is neither of the stored values, 1 here and 0 on the next line, so a read that
    // fell back to the default could not pass.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Larkspend"), QStringLiteral("NavBarStyle"), 9), 1);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("AcctDispStyle"), 9), 0);
    EXPECT_EQ(ini.ReadDate(QStringLiteral("Larkspend"), QStringLiteral("LastGetAdDate"), 0), jetdate::encodeDate(2007, 12, 13));
    // The static reader takes the file name as an argument and needs no object, so it is tried on
    // the fixture itself and not on the copy.
    EXPECT_EQ(TLsIniFile::ReadIniString(Fixture, QStringLiteral("Larkspend"), QStringLiteral("ThemeName"), {}),
              QStringLiteral("Larkspend4"));
    // The return value is the number of lines; the lines themselves are left in ini.Lines, with
    // the file's own spelling of the keys.
    EXPECT_EQ(ini.ReadSectionLines(QStringLiteral("colorscheme")), 3);
    EXPECT_EQ(ini.Lines, QStringList({QStringLiteral("SchemeName=经典蓝"), "BackColor=#FF0000", "FontColor=Olive"}));
}

TEST_F(IniFile, MissingFilesKeysAndEmptyValuesGiveTheDefault)
{
    // Must stand before copyFixture, while there is no file at all.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Larkspend"), QStringLiteral("ThemeName"), QStringLiteral("d")), QStringLiteral("d"));
    copyFixture();
    // An empty value reads as the default, for text and for numbers alike, so ValueExists is what
    // tells an empty key from an absent one.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Larkspend"), QStringLiteral("IMEName"), QStringLiteral("默认")),
              QStringLiteral("默认"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Larkspend"), QStringLiteral("IMEName"), 7), 7);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Larkspend"), QStringLiteral("NoSuchKey"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("NoSuchSection"), QStringLiteral("ThemeName"), QStringLiteral("d")),
              QStringLiteral("d"));
    // The key is there, only its value is empty.
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Larkspend"), QStringLiteral("imename")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Larkspend"), QStringLiteral("NoSuchKey")));
}

TEST_F(IniFile, UnreadableNumbersAndDatesGiveTheDefault)
{
    // Blanks around N1 are dropped. N2 is refused as a whole and not read as 12, N3 is beyond a
    // 32-bit integer (2147483647), and D1 names a 30 February, which no year has.
    put(QStringLiteral("[S]\r\nN1= -42 \r\nN2=12abc\r\nN3=99999999999\r\nD1=2008-2-30\r\nD2=yesterday\r\n"
                       "D3=2008-02-29 13:45:10\r\nLong=") + QString(2000, QChar(u'钱')) + QStringLiteral("\r\n"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("N1"), 0), -42);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("N2"), 5), 5);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("N3"), 5), 5);
    // The default has a fraction, so the check also shows that it comes back unchanged and is not
    // cut to a whole day.
    EXPECT_EQ(ini.ReadDate(QStringLiteral("S"), QStringLiteral("D1"), 1.5), 1.5);
    EXPECT_EQ(ini.ReadDate(QStringLiteral("S"), QStringLiteral("D2"), 1.5), 1.5);
    // The time is a fraction of a day: 13:45:10 is 49510 seconds, and 49510 / 86400 is about
    // 0.573. That has no exact double, hence the tolerance, which is below a thousandth of a
    // second.
    EXPECT_NEAR(ini.ReadDate(QStringLiteral("S"), QStringLiteral("D3"), 0),
                jetdate::encodeDate(2008, 2, 29) + (13 * 3600 + 45 * 60 + 10) / 86400.0, 1e-8);
    // The file holds 2000 characters, 4000 bytes in GBK, and the read gives back the first 1023
    // without reporting anything.
    EXPECT_EQ(ini.ReadStr(QStringLiteral("S"), QStringLiteral("Long")).size(), 1023);
}

TEST_F(IniFile, BooleansAreOnlyOneAndZero)
{
    put(QStringLiteral("[S]\r\nOne=1\r\nZero=0\r\nTrue=true\r\nPadded= 1 \r\nTwoDigits=01\r\nEmpty=\r\n"));
    // Two equal answers mean that the value itself was read; false followed by true means that the
    // default came through. So " 1 " counts as 1, while "01", "true" and an empty value count as
    // unreadable.
    const struct { const char *key; bool whenDefaultFalse; bool whenDefaultTrue; } cases[] = {
        {"One", true, true},        {"Zero", false, false},   {"True", false, true},    {"Padded", true, true},
        {"TwoDigits", false, true}, {"Empty", false, true},   {"Missing", false, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ini.ReadBool(QStringLiteral("S"), QLatin1String(c.key), false), c.whenDefaultFalse) << c.key;
        EXPECT_EQ(ini.ReadBool(QStringLiteral("S"), QLatin1String(c.key), true), c.whenDefaultTrue) << c.key;
    }
    // Writing replaces the word "true", which ReadBool does not understand, by the digit it does.
    ASSERT_TRUE(ini.WriteBool(QStringLiteral("S"), QStringLiteral("True"), true));
    ASSERT_TRUE(ini.WriteBool(QStringLiteral("S"), QStringLiteral("One"), false));
    EXPECT_EQ(ini.ReadStr(QStringLiteral("S"), QStringLiteral("True")), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadStr(QStringLiteral("S"), QStringLiteral("One")), QStringLiteral("0"));
}

TEST_F(IniFile, ColoursAreHexNumbersOrColourNames)
{
    // A "#" value is written red first, but a TColor keeps red in its lowest byte, so #FF0000
    // becomes 0x0000FF; green is in the middle and stays where it is. Plain and "$" numbers are
    // taken as a TColor unchanged, so $FF00 is 0xFF00. The short #12 gives 0, whereas -999 and an
    // unknown name give the default.
    put(QStringLiteral("[C]\r\nHex=#FF0000\r\nHexGreen=#00ff00\r\nNumber=255\r\nDollar=$FF00\r\nMinus999=-999\r\n"
                       "Olive=Olive\r\nClOlive=clOlive\r\nLower=red\r\nUnknown=Rainbow\r\nBadHex=#12\r\n"));
    constexpr TColor def = 0x123456;
    const struct { const char *key; TColor expected; } cases[] = {
        {"Hex", 0x0000FF},      {"HexGreen", 0x00FF00},      {"Number", 255},          {"Dollar", 0xFF00},
        {"Minus999", def},      {"Olive", color::clOlive},   {"ClOlive", color::clOlive}, {"Lower", color::clRed},
        {"Unknown", def},       {"Missing", def},            {"BadHex", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ini.ReadColor(QStringLiteral("C"), QLatin1String(c.key), def), c.expected) << c.key;

    // The writer makes the same swap the other way round: clOlive is 0x008080 as a TColor and
    // #808000 in the file.
    ASSERT_TRUE(ini.WriteColor(QStringLiteral("C"), QStringLiteral("Written"), color::clOlive));
    EXPECT_EQ(ini.ReadStr(QStringLiteral("C"), QStringLiteral("Written")).toLower(), QStringLiteral("#808000"));
    EXPECT_EQ(ini.ReadColor(QStringLiteral("C"), QStringLiteral("Written"), def), color::clOlive);
}

TEST_F(IniFile, DatesAreWrittenWithTheTimeOnlyWhenNotMidnight)
{
    ASSERT_TRUE(ini.WriteDateTime(QStringLiteral("Kobbin"), QStringLiteral("LastRecTransDate"),
                                  jetdate::encodeDate(2008, 2, 29)));
    // 0.75 of a day is 18 hours, hence 18:00:00 below. The date before it has no fraction and is
    // stored without a time.
    ASSERT_TRUE(ini.WriteDateTime(QStringLiteral("Kobbin"), QStringLiteral("WithTime"),
                                  jetdate::encodeDate(2008, 2, 29) + 0.75));
    EXPECT_EQ(bytes(), QByteArrayLiteral("[Kobbin]\r\nLastRecTransDate=2008-02-29\r\nWithTime=2008-02-29 18:00:00\r\n"));
    // 0.75 is exact in binary, so this comparison needs no tolerance.
    EXPECT_EQ(ini.ReadDate(QStringLiteral("Kobbin"), QStringLiteral("WithTime"), 0), jetdate::encodeDate(2008, 2, 29) + 0.75);
}

TEST_F(IniFile, WritingOneKeyKeepsEveryOtherByte)
{
    copyFixture();
    QByteArray expected = m_original;
    // The write below names section and key in another case; the line must keep the spelling it
    // has in the file and change its value alone.
    expected.replace("NavBarStyle=1\r\n", "NavBarStyle=0\r\n");
    ASSERT_TRUE(ini.WriteInteger(QStringLiteral("LARKSPEND"), QStringLiteral("navbarstyle"), 0));
    EXPECT_EQ(bytes(), expected);

    // A new key of an existing section (named in another case) follows its last key.
    const QByteArray after = gbkBytes(QStringLiteral("FontColor=Olive\r\n"));
    // The place is found in the expected bytes and lies just behind the line end of FontColor, the
    // last of the section's three keys. The edits to expected add up from step to step, as the
    // writes to the file do.
    expected.insert(expected.indexOf(after) + after.size(), gbkBytes(QStringLiteral("新键=新的值\r\n")));
    ASSERT_TRUE(ini.WriteString(QStringLiteral("colorscheme"), QStringLiteral("新键"), QStringLiteral("新的值")));
    EXPECT_EQ(bytes(), expected);

    // A new section goes at the end.
    expected += QByteArrayLiteral("[Kobbin]\r\nLock=1\r\n");
    // The header follows the last line directly; a blank line before it comes from
    // SeparateSections, not from the writers.
    ASSERT_TRUE(ini.WriteBool(QStringLiteral("Kobbin"), QStringLiteral("Lock"), true));
    EXPECT_EQ(bytes(), expected);
}

TEST_F(IniFile, DeletingAKeyOrASectionKeepsTheRest)
{
    copyFixture();
    QByteArray expected = m_original;
    // The line goes together with its line end, so no empty line is left behind.
    expected.replace("DelConf=true\r\n", "");
    ASSERT_TRUE(ini.DeleteKey(QStringLiteral("Larkspend"), QStringLiteral("DELCONF")));
    EXPECT_EQ(bytes(), expected);

    const QByteArray section = gbkBytes(QStringLiteral("[廬山设置]\r\n地址=嶽麓山廬\r\n"));
    // Without this check a text that is not in the fixture would make the replacement do nothing,
    // and the test would then expect an unchanged file.
    ASSERT_TRUE(expected.contains(section));
    expected.replace(section, QByteArray());
    ASSERT_TRUE(ini.EraseSection(QStringLiteral("廬山设置")));
    EXPECT_EQ(bytes(), expected);
    EXPECT_EQ(ini.ReadSectionLines(QStringLiteral("廬山设置")), 0);
}

TEST_F(IniFile, SeparateSectionsPutsOneBlankLineBeforeAHeaderThatFollowsAKey)
{
    copyFixture();
    // Fills ini.Lines, so that the check further down can see SeparateSections empty it.
    ini.ReadSectionLines(QStringLiteral("Larkspend"));
    ASSERT_FALSE(ini.Lines.isEmpty());
    // The key line before "[tFinanceCenterFm]" and the comments before "[Larkspend]" and
    // "[ColorScheme]" are non-empty lines; "[廬山设置]" follows an empty one already.
    QByteArray expected = m_original;
    // Each header is searched for again after the insertion before it, which has moved the bytes
    // behind it. The line end goes in directly in front of the bracket.
    for (const char *header : {"[tFinanceCenterFm]\r\n", "[ColorScheme]\r\n", "[Larkspend]\r\n"})
        expected.insert(expected.indexOf(header), "\r\n");

    EXPECT_TRUE(ini.SeparateSections());
    EXPECT_EQ(bytes(), expected);
    EXPECT_TRUE(ini.Lines.isEmpty());
    EXPECT_TRUE(ini.SeparateSections());
    EXPECT_EQ(bytes(), expected) << "a second run changes nothing";

    // With no file there is nothing to separate: that counts as success, and no file is made.
    ini.FileName = m_tmp.file(QStringLiteral("missing.ini"));
    EXPECT_TRUE(ini.SeparateSections());
    EXPECT_FALSE(QFile::exists(ini.FileName));
}

TEST_F(IniFile, AReadOnlyFileIsNeitherWrittenNorTruncated)
{
    copyFixture();
    makeReadOnly();
    // The four calls cover changing a key, adding a section, deleting a key and erasing a section;
    // each has to report failure by its return value.
    EXPECT_FALSE(ini.WriteString(QStringLiteral("Larkspend"), QStringLiteral("ThemeName"), QStringLiteral("Other")));
    EXPECT_FALSE(ini.WriteInteger(QStringLiteral("New"), QStringLiteral("Key"), 1));
    EXPECT_FALSE(ini.DeleteKey(QStringLiteral("Larkspend"), QStringLiteral("ThemeName")));
    EXPECT_FALSE(ini.EraseSection(QStringLiteral("Larkspend")));
    EXPECT_EQ(bytes(), m_original);
    EXPECT_EQ(ini.ReadStr(QStringLiteral("Larkspend"), QStringLiteral("ThemeName")), QStringLiteral("Larkspend4"));

    // The pointer is optional, as the calls without it in the test above show; when given, it
    // receives the reason for the failure.
    QString error;
    EXPECT_FALSE(ini.SeparateSections(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(bytes(), m_original);
}
