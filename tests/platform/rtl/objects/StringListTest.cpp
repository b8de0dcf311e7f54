#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

namespace {
std::vector<std::string> Items(const TStrings& s) {
    std::vector<std::string> v;
    for (int32_t i = 0; i < s.Count(); ++i)
        v.push_back(s[i]);
    return v;
}
struct TChangeCounter : TObject {
    int Changes = 0, Changings = 0;
    void Changed(TObject*) { ++Changes; }
    void Changing(TObject*) { ++Changings; }
};
} // namespace

TEST(StringListTest, SortedWithEachDuplicatesRule) {
    struct Case {
        TDuplicates Dup;
        std::vector<std::string> Expected;
        bool Throws;
    } cases[] = {
        {TDuplicates::dupIgnore, {"apple", "Banana", "cherry"}, false},
        {TDuplicates::dupAccept, {"apple", "banana", "Banana", "cherry"}, false},
        {TDuplicates::dupError, {"apple", "Banana", "cherry"}, true},
    };
    for (const Case& c : cases) {
        TStringList l;
        l.SetSorted(true);
        l.SetDuplicates(c.Dup);
        for (const char* s : {"cherry", "Banana", "apple"})
            l.Add(s);
        if (c.Throws) {
            try {
                l.Add("banana");
                ADD_FAILURE();
            } catch (const EStringListError& e) {
                EXPECT_EQ(e.Message(), "String list does not allow duplicates");
            }
        } else {
            int32_t at = l.Add("banana");
            EXPECT_EQ(at, 1);
        }
        EXPECT_EQ(Items(l), c.Expected);
        int32_t index = -1;
        EXPECT_TRUE(l.Find("BANANA", index));
        EXPECT_EQ(index, 1);
        EXPECT_FALSE(l.Find("blueberry", index));
        EXPECT_EQ(index, c.Dup == TDuplicates::dupAccept ? 3 : 2);
        EXPECT_THROW(l.Insert(0, "x"), EStringListError);
    }
    TStringList cs;
    cs.SetCaseSensitive(true);
    cs.SetSorted(true);
    cs.Add("b");
    cs.Add("B");
    cs.Add("a");
    EXPECT_EQ(Items(cs), (std::vector<std::string>{"B", "a", "b"}));
    EXPECT_EQ(cs.IndexOf("A"), -1);
}

TEST(StringListTest, NameValuePairs) {
    TStringList l;
    l.SetText("Width=640\nHeight=480\nNoValue\n=empty name");
    EXPECT_EQ(l.Count(), 4);
    EXPECT_EQ(l.Values("height"), "480");
    EXPECT_EQ(l.Names(0), "Width");
    EXPECT_EQ(l.Names(2), "");
    EXPECT_EQ(l.ValueFromIndex(1), "480");
    EXPECT_EQ(l.IndexOfName("NoValue"), -1);
    EXPECT_EQ(l.Values("Missing"), "");
    l.SetValues("Width", "800");
    l.SetValues("Depth", "32");
    l.SetValues("Height", "");
    EXPECT_EQ(Items(l), (std::vector<std::string>{"Width=800", "NoValue", "=empty name", "Depth=32"}));
}

TEST(StringListTest, TextAndCommaText) {
    TStringList l;
    l.SetText("a\r\nb\rc\n\nd");
    EXPECT_EQ(Items(l), (std::vector<std::string>{"a", "b", "c", "", "d"}));
    EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\n\r\nd\r\n");
    l.SetText("");
    EXPECT_EQ(l.Count(), 0);

    l.SetCommaText("one, \"two words\",\"say \"\"hi\"\"\" three,");
    EXPECT_EQ(Items(l), (std::vector<std::string>{"one", "two words", "say \"hi\"", "three", ""}));
    EXPECT_EQ(l.CommaText(), "one,\"two words\",\"say \"\"hi\"\"\",three,\"\"");
}

TEST(StringListTest, ObjectsEventsAndUpdates) {
    TChangeCounter counter;
    TStringList l;
    l.OnChange = MakeEvent<&TChangeCounter::Changed>(&counter);
    l.OnChanging = MakeEvent<&TChangeCounter::Changing>(&counter);
    l.AddObject("x", &counter);
    EXPECT_EQ(l.Objects(0), &counter);
    EXPECT_EQ(l.IndexOfObject(&counter), 0);
    EXPECT_EQ(counter.Changes, 1);
    EXPECT_EQ(counter.Changings, 1);
    l.BeginUpdate();
    l.Add("y");
    l.Add("z");
    l.Delete(0);
    l.EndUpdate();
    EXPECT_EQ(counter.Changes, 2);
    EXPECT_EQ(counter.Changings, 2);
    EXPECT_THROW(l.Get(2), EStringListError);
}

TEST(StringListTest, FilesAreUtf8) {
    std::string path =
        (std::filesystem::temp_directory_path() / ("rtl_sl_" + std::to_string(getpid()) + ".txt")).string();
    {
        TFileStream f(path, fmCreate);
        f.WriteBuffer("\xEF\xBB\xBFgr\xC3\xBC\xC3\x9F\ncaf\xC3\xA9", 15);
    }
    TStringList l;
    l.LoadFromFile(path);
    EXPECT_EQ(Items(l), (std::vector<std::string>{"gr\xC3\xBC\xC3\x9F", "caf\xC3\xA9"}));
    l.SaveToFile(path);
    TStringList back;
    back.LoadFromFile(path);
    EXPECT_TRUE(back.Equals(&l));
    std::filesystem::remove(path);
}
