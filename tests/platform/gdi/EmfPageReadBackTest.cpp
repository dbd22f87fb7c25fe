// The program's own metafile reader on a page of the page writer. The
// writer's and the reader's headers both declare TEmfRect, so this file sees
// the page only as bytes.
#include "platform/gdi/Metafile.h"

#include <gtest/gtest.h>

std::vector<uint8_t> SamplePageEmf();

TEST(EmfPage, OurReaderSeesThePage)
{
    const TMetafile mf(SamplePageEmf());
    EXPECT_EQ(mf.Width(), 794);
    EXPECT_EQ(mf.Height(), 1123);
    EXPECT_DOUBLE_EQ(mf.DpiX(), 96.0);
    const auto records = mf.Records();
    EXPECT_EQ(records.size(), mf.Header().nRecords);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().Type(), EMR_EOF);
}
