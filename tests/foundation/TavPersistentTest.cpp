/*
 * Checks that Assign between two unrelated TTavPersistent subclasses throws EConvertError, with a
 * message that begins "Cannot assign a " and names the source class TB.
 */
#include "foundation/TavPersistent.h"

#include <gtest/gtest.h>

namespace {

class TA : public TTavPersistent {};
class TB : public TTavPersistent {};

}  // namespace

TEST(TavPersistent, AssignBetweenUnrelatedClassesRaises)
{
    TA a;
    TB b;
    try {
        a.Assign(b);
        FAIL() << "no exception";
    } catch (const EConvertError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot assign a ")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("TB")));
    }
}
