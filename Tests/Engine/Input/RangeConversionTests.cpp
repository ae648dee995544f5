/*
 * Checks the arithmetic that turns raw key and axis values into range values, and the tables that
 * hold dead zones and conversions by range name. Single records are tested first, then the
 * functions that combine direction, sensitivity and conversion, then tables read from text. The
 * constructors throw on a bad interval; the table readers report such a line with its number and
 * go on to the next, until END.
 */
#include "Engine/Source/Input/RangeConversion.h"

#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

namespace
{
// Fails if nothing is thrown or the message differs. Only std::runtime_error is caught, so another
// type leaves the helper and fails the test.
void ExpectThrowsWith(const std::function<void()>& make, const char* message)
{
    try
    {
        make();
        ADD_FAILURE() << "expected: " << message;
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), message);
    }
}

std::string ReadCapturingErrors(const std::string& text, const std::function<void(Input::InputSectionReader&)>& read)
{
    // The reader is built before capturing starts, so the result holds only what the callback
    // writes.
    Input::InputSectionReader reader(text, "ranges.ctx");
    testing::internal::CaptureStderr();
    read(reader);
    return testing::internal::GetCapturedStderr();
}
} // namespace

TEST(RangeConversion, ConvertClampsThenMapsLinearly)
{
    Input::RangeConversion one(-1000, 1000, -1, 1);
    Input::RangeConversion two(-1000, 1000, -2, 2);
    Input::RangeConversion positive(-1000, 1000, 0, 1);
    // 500 lies three quarters of the way from -1000 to 1000, and three quarters of the way from -1
    // to 1 is 0.5. Values outside, such as 2000, are first clamped to the nearest end.
    EXPECT_DOUBLE_EQ(one.Convert(500), 0.5);
    EXPECT_DOUBLE_EQ(one.Convert(2000), 1);
    EXPECT_DOUBLE_EQ(one.Convert(-32768), -1);
    EXPECT_DOUBLE_EQ(two.Convert(500), 1);
    EXPECT_DOUBLE_EQ(positive.Convert(0), 0.5);
}

TEST(RangeConversion, ControllerAxisValues)
{
    // The input manager's own conversion and dead zone for SDL axis values.
    Input::RangeConversion axis(-32769, 32767, -1, 1);
    // Both ends belong to the dead zone, so 16383 is at rest and 16384, at 0.5000305, is not.
    Input::Deadzone rest(-0.5, 0.5);
    struct Case
    {
        double sdl;
        double converted;
        bool atRest;
    };
    const Case cases[] = {
        {0, 0.0000305, true}, {-32768, -0.9999695, false}, {32767, 1.0, false},         {16384, 0.5000305, false},
        {16383, 0.5, true},   {-16385, -0.5, true},        {-16386, -0.5000305, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sdl);
        double converted = axis.Convert(c.sdl);
        EXPECT_NEAR(converted, c.converted, 1e-7);
        EXPECT_EQ(rest.Contains(converted), c.atRest);
    }
    EXPECT_EQ(axis.Convert(32767), 1.0);
    EXPECT_EQ(axis.Convert(16383), 0.5);
}

TEST(RangeConversion, RecordsCheckTheirIntervals)
{
    ExpectThrowsWith([] { Input::Deadzone(5, -5); }, "Deadzone minimum is greater then maximum!");
    ExpectThrowsWith([] { Input::RangeConversion(1, -1, 0, 1); }, "Invalid input range conversion");
    ExpectThrowsWith([] { Input::RangeConversion(-1, 1, 1, 0); }, "Invalid input range conversion");
    // An input interval of no width has nothing to divide by and is refused. A dead zone or an
    // output interval of one point is allowed, as the last two checks show.
    ExpectThrowsWith([] { Input::RangeConversion(3, 3, 0, 1); }, "Invalid input range conversion");
    EXPECT_NO_THROW(Input::Deadzone(2, 2));
    EXPECT_NO_THROW(Input::RangeConversion(0, 1, 4, 4));
}

TEST(RangeConversion, KeyDrivenValues)
{
    Input::RangeConversion one(-1000, 1000, -1, 1);
    EXPECT_DOUBLE_EQ(Input::KeyRangeValue(1, -1, 1.0, &one), -1);
    // Full scale 1, times sensitivity 0.5, times direction -1, gives -0.5.
    EXPECT_DOUBLE_EQ(Input::KeyRangeValue(1, -1, 0.5, &one), -0.5);
    EXPECT_DOUBLE_EQ(Input::KeyRangeValue(1, 1, 3.0, &one), 1) << "sensitivity clamps to full scale";
    EXPECT_EQ(Input::KeyRangeValue(0, -1, 1.0, &one), 0);
    // A released key with direction -1 gives negative zero. It equals 0, so only signbit can show
    // it.
    EXPECT_TRUE(std::signbit(Input::KeyRangeValue(0, -1, 1.0, &one)));
    // No conversion: the plain direction.
    EXPECT_DOUBLE_EQ(Input::KeyRangeValue(1, -1, 1.0, nullptr), -1);
    // Without a conversion the sensitivity still scales the direction.
    EXPECT_DOUBLE_EQ(Input::KeyRangeValue(1, 1, 0.25, nullptr), 0.25);
    EXPECT_EQ(Input::KeyRangeValue(0, 1, 1.0, nullptr), 0);
}

TEST(RangeConversion, AxisDrivenValues)
{
    Input::RangeConversion one(-1000, 1000, -1, 1);
    EXPECT_DOUBLE_EQ(Input::AxisRangeValue(500, 1.0, &one), 0.5);
    EXPECT_DOUBLE_EQ(Input::AxisRangeValue(500, 2.0, &one), 1.0);
    // Without a conversion there is no interval to clamp to, so the product -600 passes through.
    EXPECT_DOUBLE_EQ(Input::AxisRangeValue(-300, 2.0, nullptr), -600);
}

TEST(DeadzoneTable, DefaultTableAndBounds)
{
    DeadzoneTable table;
    // Both bounds count as inside, so 100 is in and 101 is out.
    EXPECT_TRUE(table.Contains(Input::MappedName("RANGE_ONE"), 100));
    EXPECT_TRUE(table.Contains(Input::MappedName("range_one"), -100));
    EXPECT_FALSE(table.Contains(Input::MappedName("RANGE_ONE"), 101));
    // A name without an entry has no dead zone, so even 0 is not inside one.
    EXPECT_FALSE(table.Contains(Input::MappedName("RANGE_TWO"), 0));

    RangeConverter converter;
    ASSERT_NE(converter.Find(Input::MappedName("RANGE_TWO")), nullptr);
    EXPECT_DOUBLE_EQ(converter.Find(Input::MappedName("RANGE_TWO"))->Convert(500), 1);
    EXPECT_EQ(converter.Find(Input::MappedName("RANGE_THREE")), nullptr);
}

TEST(DeadzoneTable, SectionLinesAreCheckedOneByOne)
{
    // A pointer, because the table is built inside the callback, while the error stream is being
    // captured.
    std::unique_ptr<DeadzoneTable> table;
    std::string errors = ReadCapturingErrors(
        "RANGE_A -5 5\nRANGE_B 5 -5\nRANGE_C 1\nRANGE_D 1 x\nRANGE_E 1 2 3\nrange_a -1 1\nRANGE_F -2 2\nEND\n",
        [&](Input::InputSectionReader& reader) { table = std::make_unique<DeadzoneTable>(reader); });
    EXPECT_EQ(errors, "\"ranges.ctx\":2: Deadzone minimum is greater then maximum!\n"
                      "\"ranges.ctx\":3: Failed to read a required value\n"
                      "\"ranges.ctx\":4: Failed to read a required value\n"
                      "\"ranges.ctx\":5: Unexpected text after \"2\"\n");
    EXPECT_EQ(table->Size(), 2u);
    EXPECT_TRUE(table->Contains(Input::MappedName("RANGE_A"), 5)) << "the first line of a name wins";
    EXPECT_TRUE(table->Contains(Input::MappedName("RANGE_F"), -2));
}

TEST(RangeConverter, SectionLinesAreCheckedOneByOne)
{
    std::unique_ptr<RangeConverter> converter;
    std::string errors = ReadCapturingErrors(
        "RANGE_A -10 10 -1 1\nRANGE_B 4 4 0 1\nRANGE_C 10 -10 0 1\nRANGE_D -1 1 0\nEND\nRANGE_LATE 0 1 0 1\n",
        [&](Input::InputSectionReader& reader) { converter = std::make_unique<RangeConverter>(reader); });
    EXPECT_EQ(errors, "\"ranges.ctx\":2: Invalid input range conversion\n"
                      "\"ranges.ctx\":3: Invalid input range conversion\n"
                      "\"ranges.ctx\":4: Failed to read a required value\n");
    // Only RANGE_A is left: three lines are refused, and RANGE_LATE stands after END, where this
    // section is over.
    EXPECT_EQ(converter->Size(), 1u);
    EXPECT_DOUBLE_EQ(converter->Find(Input::MappedName("RANGE_A"))->Convert(5), 0.5);
}
