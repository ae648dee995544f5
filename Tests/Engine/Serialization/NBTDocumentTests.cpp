/*
 * Builds documents in memory and checks which additions are taken and which scopes they leave
 * open. AddValue writes into the innermost open scope, with a name in a compound and without one
 * in a list, and adding a ListValue or CompoundValue opens a scope that lasts until the matching
 * End call. A refused addition must return false and change nothing, which the tests check through
 * Dump, a compact text form of the document. An open root is needed throughout, so the tests start
 * from RootOnly and additions fail once the root is closed or cleared.
 */
#include "Engine/Serialization/SerializationTestUtil.h"
#include "Engine/Source/Serialization/NBTBinary.h"
#include "Engine/Source/Serialization/NBTDocument.h"

#include <gtest/gtest.h>

using namespace SerializationTest;
using ImNBT::CompoundValue;
using ImNBT::Document;
using ImNBT::ListValue;

namespace
{
// The root is returned still open, so a test can add members at once, and Scopes() starts at a
// size of 1.
Document RootOnly()
{
    Document document;
    document.BeginRoot("");
    return document;
}

TEST(NBTDocument, AListTakesTheTypeOfItsFirstElementAndRefusesOthers)
{
    Document document = RootOnly();
    ASSERT_TRUE(document.AddValue("l", ListValue{}));
    EXPECT_TRUE(document.AddValue("", std::int32_t{1}));
    EXPECT_TRUE(document.AddValue("", std::int32_t{2}));
    // Taken while the list is still open, to be compared after the refused calls. The name is
    // refused although its value has the right type, since list elements have no names.
    std::string before = Dump(document);
    EXPECT_FALSE(document.AddValue("", 1.5f));
    EXPECT_FALSE(document.AddValue("named", std::int32_t{3}));
    EXPECT_FALSE(document.AddValue("", CompoundValue{}));
    EXPECT_FALSE(document.AddValue("", std::string_view("s")));
    EXPECT_EQ(Dump(document), before);
    EXPECT_EQ(document.Scopes().size(), 2u) << "a refused container must not open a scope";
    document.EndList();
    EXPECT_EQ(Dump(document), "{l:[1,2]}");
}

TEST(NBTDocument, AnEmptyListBecomesAListOfCompounds)
{
    Document document = RootOnly();
    ASSERT_TRUE(document.AddValue("l", ListValue{}));
    // A new list has no element type yet, so this first element settles it.
    ASSERT_TRUE(document.AddValue("", CompoundValue{}));
    document.EndCompound();
    // The compound had to be ended first. Inside it an int with an empty name would be accepted as
    // a member, and the list's type would not be tested.
    EXPECT_FALSE(document.AddValue("", std::int32_t{1}));
    document.EndAllScopes();
    EXPECT_EQ(Dump(document), "{l:[{}]}");
}

TEST(NBTDocument, NestedListsOfContainersStayContiguousAndInWritingOrder)
{
    Document document = RootOnly();
    // Each outer element opens and fills lists of its own before the next outer element is added,
    // so the writes of different lists interleave. The elements of one list must still come out
    // together.
    document.AddValue("outer", ListValue{});
    for (int i = 0; i < 3; ++i)
    {
        document.AddValue("", CompoundValue{});
        document.AddValue("id", std::int32_t{i});
        document.AddValue("inner", ListValue{});
        for (int j = 0; j <= i; ++j)
        {
            document.AddValue("", CompoundValue{});
            // The value tells where it was written: 10 * i + j gives 20, 21 and 22 for the third
            // element. The grid numbers run on in the same way, with i * 2 + j giving 4 and 5.
            document.AddValue("j", std::int32_t{10 * i + j});
            document.EndCompound();
        }
        document.EndList();
        document.AddValue("grid", ListValue{});
        for (int j = 0; j < 2; ++j)
        {
            document.AddValue("", ListValue{});
            document.AddValue("", std::int16_t(i * 2 + j));
            document.EndList();
        }
        document.EndList();
        document.EndCompound();
    }
    document.EndAllScopes();
    EXPECT_EQ(Dump(document), "{outer:[{id:0,inner:[{j:0}],grid:[[0s],[1s]]},"
                              "{id:1,inner:[{j:10},{j:11}],grid:[[2s],[3s]]},"
                              "{id:2,inner:[{j:20},{j:21},{j:22}],grid:[[4s],[5s]]}]}");
}

TEST(NBTDocument, AtTheScopeLimitTheLastContainerOpensButTakesNothing)
{
    Document document = RootOnly();
    // Stops with 511 scopes open: the root and 510 compounds.
    while (document.Scopes().size() < static_cast<std::size_t>(ImNBT::MaxOpenScopes))
        ASSERT_TRUE(document.AddValue("c", CompoundValue{}));
    EXPECT_TRUE(document.AddValue("", std::int32_t{7})) << "the 511th scope still takes values";
    // This list becomes the 512th scope. It may open so that the caller's EndList still has
    // something to match, but it stays empty.
    ASSERT_TRUE(document.AddValue("last", ListValue{}));
    EXPECT_EQ(document.Scopes().size(), 512u);
    EXPECT_FALSE(document.AddValue("", std::int32_t{1}));
    EXPECT_FALSE(document.AddValue("", std::string_view("s")));
    EXPECT_FALSE(document.AddValue("", ListValue{}));
    EXPECT_FALSE(document.AddValue("", CompoundValue{}));
    EXPECT_EQ(document.Scopes().size(), 512u);
    document.EndAllScopes();
    EXPECT_TRUE(document.Scopes().empty());
}

TEST(NBTDocument, EndAllScopesClosesInnermostFirst)
{
    Document document = RootOnly();
    document.AddValue("a", CompoundValue{});
    document.AddValue("b", ListValue{});
    document.AddValue("", CompoundValue{});
    document.AddValue("x", std::int8_t{1});
    // Four scopes are open here: the inner compound, the list, a and the root.
    document.EndAllScopes();
    EXPECT_TRUE(document.Scopes().empty());
    EXPECT_EQ(Dump(document), "{a:{b:[{x:1b}]}}");
    EXPECT_FALSE(document.AddValue("late", std::int32_t{1})) << "nothing is written after the root closes";
}

TEST(NBTDocument, KeepsMembersOfTheSameNameInOrder)
{
    Document document = RootOnly();
    document.AddValue("n", std::int32_t{1});
    document.AddValue("n", std::string_view("two"));
    document.AddValue("", std::int32_t{3});
    // Names are not keys: both members called n survive with their own types, and an empty name is
    // legal in a compound.
    EXPECT_EQ(Dump(document), "{n:1,n:'two',:3}");
}

TEST(NBTDocument, EndsOfTheWrongKindDoNothing)
{
    Document document = RootOnly();
    document.AddValue("l", ListValue{});
    // The innermost scope is a list, so this must leave it open. Popping it would make the later
    // calls act on the wrong scope.
    document.EndCompound();
    EXPECT_EQ(document.Scopes().size(), 2u);
    document.EndList();
    document.AddValue("c", CompoundValue{});
    document.EndList();
    EXPECT_EQ(document.Scopes().size(), 2u);
    document.EndAllScopes();
    // No scope is left, so both calls must return without popping anything.
    document.EndList();
    document.EndCompound();
    EXPECT_TRUE(document.Scopes().empty());
}

TEST(NBTDocument, RefusesWhatAFileCouldNotHold)
{
    Document document = RootOnly();
    // NBT stores the length of a name or string in two bytes, so a longer one could not be
    // written. The limit is checked on both sides, at the maximum and one past it.
    std::string longest(ImNBT::MaxNameLength, 'n');
    std::string tooLong(ImNBT::MaxNameLength + 1, 'n');
    EXPECT_TRUE(document.AddValue(longest, std::int8_t{1}));
    EXPECT_FALSE(document.AddValue(tooLong, std::int8_t{1}));
    // Must not open a scope either, or the string added next would land in that compound and the
    // root would end up with too few members.
    EXPECT_FALSE(document.AddValue(tooLong, CompoundValue{}));
    EXPECT_TRUE(document.AddValue("s", std::string_view(longest)));
    EXPECT_FALSE(document.AddValue("s", std::string_view(tooLong)));
    document.AddValue("l", ListValue{});
    EXPECT_FALSE(document.AddValue("", std::string_view(tooLong)));
    // A refused first element must not be counted, or the written list would claim an element that
    // has no bytes.
    EXPECT_EQ(document.ListOf(document.Scopes().back()).count, 0u);
    document.EndList();
    // The three are the longest name, s and l.
    EXPECT_EQ(document.Members(0).size(), 3u);

    // What is refused is not written either.
    std::vector<std::uint8_t> bytes;
    document.EndAllScopes();
    ImNBT::Internal::SerializeBinary(document, bytes);
    Document reread;
    ASSERT_TRUE(ImNBT::Internal::ParseBinary(reread, bytes));
    EXPECT_EQ(Dump(reread), Dump(document));
}

TEST(NBTDocument, ClearEmptiesEverything)
{
    Document document = RootOnly();
    document.AddValue("l", ListValue{});
    document.AddValue("", CompoundValue{});
    // Called with three scopes still open, so Clear must drop the scopes as well as the values.
    document.Clear();
    EXPECT_FALSE(document.HasRoot());
    EXPECT_TRUE(document.Scopes().empty());
    EXPECT_FALSE(document.AddValue("x", std::int32_t{1}));
    document.BeginRoot("again");
    document.AddValue("x", std::int32_t{1});
    // The old list is gone. The root's name does not show, because Dump leaves it out.
    EXPECT_EQ(Dump(document), "{x:1}");
}
} // namespace
