// The list operations of the updater's global object.
#include "QtPrinters.h"

#include "untListOps.h"

#include <gtest/gtest.h>

namespace {

// Builds a list from one letter per entry: "M" becomes "MD5=x", and any other letter becomes a
// one-character string.
QStringList L(const char* letters)
{
    QStringList sl;
    for (const char* p = letters; *p; ++p)
        sl.append(*p == 'M' ? QStringLiteral("MD5=x") : QString(QChar(*p)));
    return sl;
}

} // namespace

// The last entry is never examined. With fRemoveAll false, only the first match goes. For "MM"
// removed in full, the second entry has become last once the first is gone, so it stays.
TEST(ListOps, RemoveStringFromtListNeverExaminesTheLastEntry)
{
    // "M" stands for an entry that begins with "MD5".
    struct Case {
        const char* list;
        bool fRemoveAll;
        const char* expected;
    };
    const Case cases[] =
        {
            {"", true, ""},       {"M", true, "M"},   {"aM", true, "aM"},     {"Ma", false, "a"},
            {"MMa", false, "Ma"}, {"MMa", true, "a"}, {"aMbMc", true, "abc"}, {"aMbMc", false, "abMc"},
            {"MM", true, "M"}, // after the first deletion the second is last
            {"MaM", true, "aM"},
        };
    for (const Case& c : cases) {
        QStringList sl = L(c.list);
        vu::RemoveStringFromtList(sl, QStringLiteral("MD5"), c.fRemoveAll);
        EXPECT_EQ(sl, L(c.expected)) << c.list << " " << c.fRemoveAll;
    }
}

// Every entry that starts with the prefix is removed, the last one included, and an entry equal to
// the prefix counts too.
TEST(ListOps, RemoveAllStringsFromListExaminesEveryEntry)
{
    const QPair<const char*, const char*> cases[] = {
        {"", ""}, {"M", ""}, {"aM", "a"}, {"MM", ""}, {"MaMbM", "ab"}, {"abc", "abc"},
    };
    for (const auto& c : cases) {
        QStringList sl = L(c.first);
        vu::RemoveAllStringsFromList(sl, QStringLiteral("MD5"));
        EXPECT_EQ(sl, L(c.second)) << c.first;
    }
    // The match is a case-sensitive prefix test with no trimming, so "md5=x" and " MD5=x" are
    // kept.
    QStringList sl{QStringLiteral("md5=x"), QStringLiteral(" MD5=x"), QStringLiteral("MD5")};
    vu::RemoveAllStringsFromList(sl, QStringLiteral("MD5"));
    EXPECT_EQ(sl, (QStringList{QStringLiteral("md5=x"), QStringLiteral(" MD5=x")})) << "a case-sensitive prefix";
}

// The new string goes just before the first entry that starts with the placeholder, with case
// counting, so "<P>" is skipped. An empty list, or one with no such entry, is left unchanged.
TEST(ListOps, AddStringInListBeforeTheFirstPlaceholder)
{
    struct Case {
        QStringList sl;
        QStringList expected;
    };
    const Case cases[] = {
        {{}, {}},
        {{QStringLiteral("a")}, {QStringLiteral("a")}},
        {{QStringLiteral("<p>1"), QStringLiteral("<p>2")},
         {QStringLiteral("new"), QStringLiteral("<p>1"), QStringLiteral("<p>2")}},
        {{QStringLiteral("a"), QStringLiteral("<P>"), QStringLiteral("<p>")},
         {QStringLiteral("a"), QStringLiteral("<P>"), QStringLiteral("new"), QStringLiteral("<p>")}},
    };
    for (const Case& c : cases) {
        QStringList sl = c.sl;
        vu::AddStringInList(sl, QStringLiteral("new"), QStringLiteral("<p>"));
        EXPECT_EQ(sl, c.expected) << c.sl.join(u',');
    }
    // Both phrase constants are compared word for word, so any edit to them breaks this test.
    EXPECT_EQ(vu::kRemoveStringPhrase, QStringLiteral("durante l'eliminazine della stringa dalla stringlist"));
    EXPECT_EQ(
        vu::kAddStringPhrase,
        QStringLiteral("durante l'aggiunta della stringa alla stringlist alla posizione indicata dal segnaposto"));
}
