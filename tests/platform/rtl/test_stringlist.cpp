/*
 * Checks the string list: splitting and joining text, name=value items, searching, sorting,
 * attached objects, change notices and files. The tests fill a list through one route and read it
 * back through another, often as a plain QStringList. Sorting, case sensitivity and duplicate
 * handling are settings of the list itself, so within a test the order of the statements matters.
 * Failures are expected as EStringListError, or EFOpenError for a missing file.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TStringList.h"

#include "QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(StringList, TextJoinsWithCrLfAndSplitsOnAnyBreak) {
    TStringList list;
    list.SetText("uno\r\ndos\ntres\rcuatro\r\n");
    EXPECT_EQ(list.ToStringList(), QStringList({"uno", "dos", "tres", "cuatro"}));
    EXPECT_EQ(list.Text(), "uno\r\ndos\r\ntres\r\ncuatro\r\n");
    struct Case {
        QString text;
        QStringList lines;
    };
    // A break ends a line and does not open a new one: "\r\n" is one empty line, "a\r\n\r\n" is
    // "a" and one empty line, and CR LF counts as a single break.
    const Case cases[] = {{"", {}},
                          {"a", {"a"}},
                          {"a\n\nb", {"a", "", "b"}},
                          {"\r\n", {""}},
                          {"a\r\n\r\n", {"a", ""}},
                          {"a\n\r\nb", {"a", "", "b"}}};
    for (const Case& c : cases) {
        list.SetText(c.text);
        EXPECT_EQ(list.ToStringList(), c.lines) << c.text.toStdString();
    }
}

TEST(StringList, CommaAndDelimitedText) {
    TStringList list;
    // A doubled quote collapses only inside a quoted item, so d""e keeps both. The blank after the
    // first comma is skipped, and the two commas at the end yield two empty items.
    list.SetCommaText(R"(a, "b c",d""e,"f,g","h""i",,)");
    EXPECT_EQ(list.ToStringList(), QStringList({"a", "b c", "d\"\"e", "f,g", "h\"i", "", ""}));
    list.SetCommaText("uno dos"); // a blank separates items unless delimiters are strict
    EXPECT_EQ(list.ToStringList(), QStringList({"uno", "dos"}));

    TStringList out;
    out.AddStrings(QStringList{"plain", "with space", "q\"uote", "co,ma", ""});
    EXPECT_EQ(out.CommaText(), R"(plain,"with space","q""uote","co,ma",)");
    TStringList single;
    single.Add("");
    // A single empty item is written as a pair of quotes, since an empty text would read back as
    // no items.
    EXPECT_EQ(single.CommaText(), "\"\"");

    TStringList strict;
    strict.Delimiter = ';';
    // With this set only the delimiter separates: blanks stay in the items, and writing them needs
    // no quotes.
    strict.StrictDelimiter = true;
    strict.SetDelimitedText(" a b ;c;");
    EXPECT_EQ(strict.ToStringList(), QStringList({" a b ", "c", ""}));
    EXPECT_EQ(strict.DelimitedText(), " a b ;c;");
    // Round trip of awkward items through the default rules.
    list.SetCommaText(out.CommaText());
    EXPECT_EQ(list.ToStringList(), out.ToStringList());
}

TEST(StringList, NameValuePairs) {
    TStringList list;
    list.AddStrings(QStringList{"Servidor=smtp.local", "PUERTO=25", "sin separador", "Clave=a=b"});
    EXPECT_EQ(list.Values("servidor"), "smtp.local");
    // The first "=" splits the item; later ones belong to the value.
    EXPECT_EQ(list.Values("Clave"), "a=b");
    EXPECT_EQ(list.Values("falta"), "");
    EXPECT_EQ(list.IndexOfName("puerto"), 1);
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.ValueFromIndex(2), "");
    EXPECT_EQ(list.Names(3), "Clave");
    list.SetValues("Puerto", "587");
    // The name is matched without regard to case, and the stored spelling is kept.
    EXPECT_EQ(list.Strings(1), "PUERTO=587");
    list.SetValues("Nuevo", "x");
    EXPECT_EQ(list.Strings(4), "Nuevo=x");
    // An empty value removes the item, which takes the count from five to four.
    list.SetValues("servidor", "");
    EXPECT_EQ(list.IndexOfName("Servidor"), -1);
    EXPECT_EQ(list.Count(), 4);
    list.SetValueFromIndex(0, "465");
    EXPECT_EQ(list.Strings(0), "PUERTO=465");
    // Index -1 appends an item with an empty name; clearing its value below removes it again.
    list.SetValueFromIndex(-1, "v");
    EXPECT_EQ(list.Strings(4), "=v");
    list.SetValueFromIndex(4, "");
    EXPECT_EQ(list.Count(), 4);
}

TEST(StringList, IndexOfCaseAndBounds) {
    TStringList list;
    list.AddStrings(QStringList{"Alfa", "beta", "Ñandú"});
    EXPECT_EQ(list.IndexOf("ALFA"), 0);
    EXPECT_EQ(list.IndexOf("ñANDÚ"), 2);
    EXPECT_EQ(list.IndexOf("gamma"), -1);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("ALFA"), -1);
    EXPECT_EQ(list.IndexOf("Alfa"), 0);
    // The two nearest indexes outside a list of three items.
    for (int bad : {-1, 3}) {
        try {
            list.Strings(bad);
            FAIL() << "no error for " << bad;
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), QString("Índice de lista fuera de límites (%1)").arg(bad));
        }
    }
    EXPECT_THROW(list.Delete(3), EStringListError);
    EXPECT_THROW(list.Insert(4, "x"), EStringListError);
    // Inserting at Count is allowed and appends; one further raises, as above.
    list.Insert(3, "fin");
    EXPECT_EQ(list[3], "fin");
}

TEST(StringList, SortedListsAndDuplicates) {
    TStringList list;
    list.AddStrings(QStringList{"pera", "Manzana", "uva", "banano"});
    // Sorts the items already present and ignores case, so "Manzana" falls between "banano" and
    // "pera".
    list.SetSorted(true);
    EXPECT_EQ(list.ToStringList(), QStringList({"banano", "Manzana", "pera", "uva"}));
    EXPECT_EQ(list.Add("kiwi"), 1);
    EXPECT_EQ(list.Add("PERA"), 3); // dupIgnore: the existing position, nothing added
    EXPECT_EQ(list.Count(), 5);
    int at = -1;
    EXPECT_TRUE(list.Find("MANZANA", at));
    EXPECT_EQ(at, 2);
    EXPECT_FALSE(list.Find("limon", at));
    // When nothing is found, the position is where the text would go: "limon" belongs after
    // "kiwi", at 2.
    EXPECT_EQ(at, 2);
    // A position chosen by the caller could break the order, so a sorted list refuses it.
    EXPECT_THROW(list.Insert(0, "x"), EStringListError);
    list.Duplicates = TDuplicates::dupError;
    EXPECT_THROW(list.Add("uva"), EStringListError);
    list.Duplicates = TDuplicates::dupAccept;
    list.Add("Uva");
    EXPECT_EQ(list.Count(), 6);
    // A copy keeps the order and stays sorted by the same rule.
    TStringList copy = list;
    EXPECT_TRUE(copy.Sorted());
    EXPECT_EQ(copy.ToStringList(), list.ToStringList());
    EXPECT_EQ(copy.Add("cereza"), 1);
}

TEST(StringList, ObjectsTravelWithStrings) {
    TStringList list;
    list.AddObject("b", 2);
    list.AddObject("a", 1);
    // Sorting must move each object along with its string, or the lookups below would return the
    // wrong one.
    list.Sort();
    EXPECT_EQ(list.Objects(0).toInt(), 1);
    TStringList copy;
    copy.Assign(list);
    EXPECT_EQ(copy.Objects(1).toInt(), 2);
    EXPECT_EQ(copy.IndexOfObject(2), 1);
    copy.Exchange(0, 1);
    EXPECT_EQ(copy.Strings(0), "b");
    EXPECT_EQ(copy.Objects(0).toInt(), 2);
}

TEST(StringList, UpdateBracketSendsOneNoticePair) {
    TStringList list;
    QStringList events;
    list.OnChanging = [&](TStringList*) { events << "changing"; };
    list.OnChange = [&](TStringList* sender) { events << QString("change %1").arg(sender->Count()); };
    list.Add("a");
    EXPECT_EQ(events, QStringList({"changing", "change 1"}));
    events.clear();
    // Only the outermost pair sends notices: "changing" comes once, and "change" waits for the
    // second EndUpdate. By then the comma text has replaced both items with three and one was
    // deleted, hence "change 2".
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add("b");
    list.SetCommaText("x,y,z");
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(events, QStringList({"changing"}));
    list.EndUpdate();
    EXPECT_EQ(events, QStringList({"changing", "change 2"}));
    events.clear();
    list.EndUpdate(); // unbalanced: ignored
    list.SetText("p\nq");
    EXPECT_EQ(events, QStringList({"changing", "change 2"}));
}

TEST(StringList, FilesInUtf8AndWindows1252) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TStringList list;
    list.AddStrings(QStringList{"Ubicación física", "Año €"});
    const QString path = dir.filePath("lista.txt");
    list.SaveToFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is UTF-8 without a byte order mark, and each line, the last included, ends in CR
    // LF.
    EXPECT_EQ(file.readAll(), QByteArray("Ubicaci\xC3\xB3n f\xC3\xADsica\r\nA\xC3\xB1o \xE2\x82\xAC\r\n"));
    file.close();
    TStringList back;
    back.LoadFromFile(path);
    EXPECT_TRUE(back.Equals(list));

    const QString old = dir.filePath("viejo.txt");
    QFile legacy(old);
    ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
    // The byte F3 followed by "n" is not valid UTF-8, which lets the loader tell this file from
    // the one above; 80 is the euro sign in Windows-1252.
    legacy.write("Direcci\xF3n\r\nPrecio \x80 5\r\n"); // Windows-1252 bytes
    legacy.close();
    back.LoadFromFile(old);
    EXPECT_EQ(back.ToStringList(), QStringList({"Dirección", "Precio € 5"}));
    EXPECT_THROW(back.LoadFromFile(dir.filePath("no-existe.txt")), EFOpenError);
}

} // namespace
