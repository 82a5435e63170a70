#include "platform/LogNames.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

const QString kPath = QStringLiteral("/home/ann/a/Steuer 2024.pdf");

} // namespace

TEST(LogNames, OnlyTheVariableSetToOneLetsLinesNameItems)
{
    EXPECT_FALSE(LogNames::allowed()) << "the default names nothing";
    EXPECT_EQ(LogNames::item(7, kPath), QStringLiteral("item 7"));
    EXPECT_FALSE(LogNames::path(kPath).contains(QStringLiteral("ann")));
    for (const char *value : {"0", "yes", "", "2"}) {
        qputenv(LogNames::kVariable, value);
        EXPECT_FALSE(LogNames::allowed()) << value;
    }
    qunsetenv(LogNames::kVariable);

    testsupport::LogNamesOn names;
    EXPECT_TRUE(LogNames::allowed());
    EXPECT_EQ(LogNames::item(7, kPath), kPath);
    EXPECT_EQ(LogNames::path(kPath), kPath);
    EXPECT_EQ(LogNames::text(QStringLiteral("goes through the link '/home/ann'"), kPath),
              QStringLiteral("goes through the link '/home/ann'"));
}

// A reason may quote a folder on the item's way; one that quotes none of its names stays readable.
TEST(LogNames, ATextIsWithheldWhenItHoldsAnyNameOfThePathAsAWord)
{
    const QString withheld = LogNames::text(QStringLiteral("goes through the link '/home'"), kPath);
    EXPECT_FALSE(withheld.contains(QStringLiteral("home")));
    for (const char *text : {"goes through the link '/home/ann'; refused", "is a folder", "ann: gone",
                             "Steuer 2024.pdf is kept", "kept (Steuer 2024.pdf)"})
        EXPECT_EQ(LogNames::text(QString::fromUtf8(text), kPath), withheld) << text;
    // A name inside a longer word is not that name.
    for (const char *text :
         {"cannot open for writing: Permission denied", "annual", "has 1 other name", "homely"})
        EXPECT_EQ(LogNames::text(QString::fromUtf8(text), kPath), QString::fromUtf8(text)) << text;
    // A name that does not start or end with a letter counts wherever it stands.
    EXPECT_EQ(LogNames::text(QStringLiteral("x.hidden: kept"), QStringLiteral("/tmp/.hidden")), withheld);
}
