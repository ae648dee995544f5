/*
 * Feeds short text documents to ImNBT::Internal::ParseText and compares the resulting document
 * with an expected dump. Each sample pairs an input with the text Dump makes of it, so one string
 * checks names, types, values and nesting together. An empty expectation marks input that must be
 * refused; it cannot be confused with a parsed document, since Dump puts braces around any root it
 * finds.
 */
#include "Engine/Serialization/SerializationTestUtil.h"
#include "Engine/Source/Serialization/NBTText.h"

#include <gtest/gtest.h>

using namespace SerializationTest;

namespace
{
struct TextCase
{
    std::string text;
    std::string expected; // the dump of the parsed document; empty: the parse fails
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of TextCase. A failing sample is then reported by its input.
void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << "«" << c.text << "»";
}

class TextFormTest : public testing::TestWithParam<TextCase>
{
};

TEST_P(TextFormTest, ParsesOrFails)
{
    const TextCase& c = GetParam();
    ImNBT::Document document;
    bool parsed = ImNBT::Internal::ParseText(document, FromString(c.text));
    if (c.expected.empty())
        EXPECT_FALSE(parsed) << Dump(document);
    else
    {
        // A failed parse stops here, before the dump and the scope count are compared.
        ASSERT_TRUE(parsed);
        EXPECT_EQ(Dump(document), c.expected);
        EXPECT_EQ(document.Scopes().size(), 1u) << "the root's scope stays open";
    }
}

// The first three samples fix how bare words end: in "{a : 1}" the space ends the name, while in
// "{a:1}" the colon is taken into the word and the parse fails. A list takes its type from its
// first element and drops scalars of another type, so [1,2b,3] gives [1,3], but a nested list
// after a number fails the parse. A trailing comma is refused in the root and accepted in a nested
// compound. Quoting does not keep 'true' a string: it becomes the byte 1.
INSTANTIATE_TEST_SUITE_P(
    Samples, TextFormTest,
    testing::Values(TextCase{"{ 'a' : 1 }", "{a:1}"}, TextCase{"{a : 1}", "{a:1}"}, TextCase{"{a:1}", ""},
                    TextCase{"{'b':1b,'s':2s,'l':3L,'f':1.5f,'d':2.5,'t':true,'n':'x'}",
                             "{b:1b,s:2s,l:3L,f:1.5f,d:2.5d,t:1b,n:'x'}"},
                    TextCase{"{'x':1f}", ""}, TextCase{"{'x':1.5b}", ""}, TextCase{"{}", ""}, TextCase{"{'a':1,}", ""},
                    TextCase{"{'a':{}}", "{a:{}}"}, TextCase{"{'a':{'b':1,}}", "{a:{b:1}}"},
                    TextCase{"{'v':[B;1b,2b]}", "{v:[B;1,2]}"}, TextCase{"{'v':[B;1,2]}", ""},
                    TextCase{"{'v':[I;1,2]}", "{v:[I;1,2]}"}, TextCase{"{'v':[I;1b,-2L]}", "{v:[I;1,-2]}"},
                    TextCase{"{'v':[L;1l,2L]}", "{v:[L;1,2]}"}, TextCase{"{'v':[L;1]}", ""}, TextCase{"{'v':[I;]}", ""},
                    TextCase{"{'v':[]}", "{v:[]}"}, TextCase{"{'v':[1,2b,3]}", "{v:[1,3]}"},
                    TextCase{"{'v':[1,[2]]}", ""}, TextCase{"{'v':[1,'x',2]}", "{v:[1,2]}"}, TextCase{"{'v':[1,]}", ""},
                    TextCase{"{'v':[{},[]]}", ""}, TextCase{"{'l':[{'a':1},{'b':[2s]}]}", "{l:[{a:1},{b:[2s]}]}"},
                    TextCase{"{'s':'a\\'b'}", "{s:'a\\'b'}"}, TextCase{"{'s':''}", ""}, TextCase{"{'s':'open}", ""},
                    TextCase{"{\"q\":\"dq\",'t':'true'}", "{q:'dq',t:1b}"},
                    // A bare word ends at a line break or a tab, not only at a space.
                    TextCase{"{'n': hello\n}", "{n:'hello'}"}, TextCase{"{'n': hello\r\n}", "{n:'hello'}"},
                    TextCase{"{'n':\thello\t}", "{n:'hello'}"}, TextCase{"{'n': a:b }", "{n:'a:b'}"},
                    TextCase{"{'a':-5,'b':.5,'c':1.,'d':+7}", "{a:-5,b:0.5d,c:1d,d:7}"}, TextCase{"{'n':12abc}", ""},
                    TextCase{"{'x':2147483648}", ""}, TextCase{"{'x':128b}", ""}, TextCase{"{'x':-129b}", ""},
                    TextCase{"{'x':-32768s,'y':9223372036854775807L}", "{x:-32768s,y:9223372036854775807L}"},
                    // An entry that breaks off ends its compound, which must then close.
                    TextCase{"{'a':{'b':1f}}", "{a:{}}"}, TextCase{"{'a':{'b'}}", "{a:{}}"},
                    TextCase{"{'a':{'b':1f,'c':2}}", ""}, TextCase{"{'a':{'b' 'c'}}", ""},
                    TextCase{"{'a':{'b':}}", "{a:{}}"}, TextCase{"{'a':[X;1]}", "{a:['X;1']}"},
                    // Whatever follows the root only has to tokenise.
                    TextCase{"{'a':1} trailing ] [ { 'x'", "{a:1}"}, TextCase{"{'a':1} 'unterminated", ""},
                    TextCase{"  \r\n\t{'a':1}", "{a:1}"}, TextCase{"", ""}, TextCase{"[1]", ""}, TextCase{"{", ""},
                    TextCase{"{'a'", ""}, TextCase{"{'a':", ""}, TextCase{"{'a':1", ""}, TextCase{"{'a':[1", ""},
                    TextCase{"{'a':[B;1b", ""}));
} // namespace
