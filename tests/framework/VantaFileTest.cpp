// The line reader of sectioned files.
#include "ScopedGlobal.h"

#include "untVantaFile.h"

#include <gtest/gtest.h>

using testing_support::ScopedGlobal;

// The table fixes which lines IsValidLine accepts. A leading '>', '<', tab or letter passes. A
// semicolon, a leading blank, an empty text or a bare CR or LF fails.
TEST(VantaFile, ValidLines)
{
    const QPair<QString, bool> cases[] = {
        {QStringLiteral(">General"), true}, {QStringLiteral("<"), true},       {QStringLiteral("\tx"), true},
        {QStringLiteral("Key = v"), true},  {QStringLiteral("; comment"), false}, {QStringLiteral(" Key = v"), false},
        {QString(), false},                 {QStringLiteral("\r"), false},     {QStringLiteral("\n"), false},
    };
    TVantaFiles vf;
    for (const auto& c : cases)
        EXPECT_EQ(vf.IsValidLine(c.first), c.second) << c.first;
    // GetFirstChar gives a one-character string, and an empty string for empty input.
    EXPECT_EQ(vf.GetFirstChar(QStringLiteral("<x")), QStringLiteral("<"));
    EXPECT_EQ(vf.GetFirstChar(QString()), QString());
}

// Both lookups compare whole texts with case kept, so ">general", a trailing blank or
// "showversion" all give -1 instead of a near match.
TEST(VantaFile, IndexesAreExact)
{
    TVantaFiles vf;
    const QStringList sections = {QStringLiteral(">General"), QStringLiteral(">Paths")};
    EXPECT_EQ(vf.GetSectionIndex(sections, QStringLiteral(">General")), 0);
    EXPECT_EQ(vf.GetSectionIndex(sections, QStringLiteral(">Paths")), 1);
    EXPECT_EQ(vf.GetSectionIndex(sections, QStringLiteral(">general")), -1);
    EXPECT_EQ(vf.GetSectionIndex(sections, QStringLiteral(">General ")), -1);
    EXPECT_EQ(vf.GetParameterIndex({QStringLiteral("ShowVersion")}, QStringLiteral("showversion")), -1);
}

TEST(VantaFile, Fields)
{
    struct Case {
        QString strLine;
        qint32 intHalf;
        QString strField;
    };
    // Traced: "ShowVersion = True" gives "ShowVersion" for field 1 and "True" for field 2,
    // trimmed, and empty for field 3, which is past the last. A field that is only <|!|> comes
    // back empty, but <|!|> followed by text is kept. Fields 0 and -2 act as field 1. A NUL ends
    // the line, so "=c" after it is never reached.
    const Case cases[] = {
        {QStringLiteral("ShowVersion = True"), 1, QStringLiteral("ShowVersion")},
        {QStringLiteral("ShowVersion = True"), 2, QStringLiteral("True")},
        {QStringLiteral("ShowVersion = True"), 3, QString()},
        {QStringLiteral("Key = <|!|> "), 2, QString()},
        {QStringLiteral("Key =  <|!|>x"), 2, QStringLiteral("<|!|>x")},
        {QStringLiteral("a=b=c"), 2, QStringLiteral("b")},
        {QStringLiteral("a=b=c"), 3, QStringLiteral("c")},
        {QStringLiteral(" no separator\t"), 1, QStringLiteral("no separator")},
        {QStringLiteral(" no separator\t"), 2, QString()},
        {QStringLiteral("a=b"), 0, QStringLiteral("a")},
        {QStringLiteral("a=b"), -2, QStringLiteral("a")},
        // The line ends at a NUL.
        {QStringLiteral("a=b") + QChar(0) + QStringLiteral("=c"), 3, QString()},
        {QStringLiteral("a=b") + QChar(0) + QStringLiteral("=c"), 2, QStringLiteral("b")},
    };
    ScopedGlobal g;
    TVantaFiles vf;
    for (const Case& c : cases)
        EXPECT_EQ(vf.SplitLine(c.strLine, c.intHalf, u'='), c.strField) << c.strLine << " " << c.intHalf;
    // No message box is shown for out-of-range fields or an embedded NUL.
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST(VantaFile, TokensAfterTheFirstSeparator)
{
    ScopedGlobal g;
    TVantaFiles vf;
    TVantaFiles::TDynArrStr tokens{QStringLiteral("old")};
    // With a count of 5, the earlier "old" entry is replaced. The tokens after the first separator
    // become p, an empty one for the bare marker, and q. Two empty strings then pad the list to
    // five.
    EXPECT_EQ(vf.SplitLine(QStringLiteral("K=p= <|!|> =q"), 1, tokens, 5, u'='), QStringLiteral("K"));
    EXPECT_EQ(tokens, (QStringList{QStringLiteral("p"), QString(), QStringLiteral("q"), QString(), QString()}));

    // Tokens keep their blanks; a text ending with the separator gives no empty last token.
    EXPECT_EQ(vf.SplitLine(QStringLiteral("K= a = b ="), 2, tokens, 0, u'='), QStringLiteral("a"));
    // A count of 0 adds no padding. The returned field is trimmed to "a", but the tokens keep
    // their blanks.
    EXPECT_EQ(tokens, (QStringList{QStringLiteral(" a "), QStringLiteral(" b ")}));

    // A field beyond the last leaves the tokens untouched.
    tokens = {QStringLiteral("keep")};
    EXPECT_EQ(vf.SplitLine(QStringLiteral("a=b"), 3, tokens, 4, u'='), QString());
    EXPECT_EQ(tokens, QStringList{QStringLiteral("keep")});

    // No separator: no tokens are taken, the list is only padded.
    tokens = {QStringLiteral("x")};
    EXPECT_EQ(vf.SplitLine(QStringLiteral("alone"), 1, tokens, 3, u'='), QStringLiteral("alone"));
    EXPECT_EQ(tokens, (QStringList{QStringLiteral("x"), QString(), QString()}));
}
