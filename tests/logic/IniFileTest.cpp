#include "settings/IniFile.h"
#include "core/Exception.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <climits>

namespace orv {

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath("orv.ini"); }
    void write(const QByteArray& text, const QString& file = {}) {
        QFile f(file.isEmpty() ? path() : file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray contents() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // Runs a write that must fail and returns its message.
    static QString failure(IniFile& ini, const QString& key, const QString& value) {
        try {
            ini.writeString("Print", key, value);
        } catch (const Exception& e) {
            return e.message;
        }
        return "<no error>";
    }

    QTemporaryDir m_dir;
};

const QByteArray sample = "; comment=1\n"
                          "top=before any section\n"
                          "[Print]\n"
                          "  Inches = 0  \n"
                          "XOFFSET=  0.17\n"
                          "Empty=\n"
                          "Hex=0x200\n"
                          "HexUpper=0X1f\n"
                          "Neg=-12\n"
                          "Plus=+7\n"
                          "ZeroX=0x\n"
                          "Bad=12abc\n"
                          "Big=2147483648\n"
                          "Min=-2147483648\n"
                          "HexMax=0xFFFFFFFF\n"
                          "HexTooBig=0x100000000\n"
                          "HexSigned=0x-5\n"
                          "Spaced=1 2\n"
                          "Height=\"420\"\n"
                          "Width = '500' \n"
                          "Padded=\" a b \"\n"
                          "Doubled=\"\"x\"\"\n"
                          "Unmatched=\"7'\n"
                          "Lone=\"\n"
                          "EmptyQuotes=''\n"
                          "Inner=a\"b\"\n"
                          ";Commented=5\n"
                          "no equals sign\n"
                          "\n"
                          "[ print ]\n"
                          "Dup=second section\n"
                          "Inches=9\n"
                          "[Other]\n"
                          "Key=other\n";

TEST_F(IniFileTest, ReadsWithTheProfileRules) {
    write(sample);
    IniFile ini(path());
    struct StringCase {
        const char *section, *key, *expected;
    };
    const StringCase strings[] = {
        {"Print", "xoffset", "0.17"},
        {"PRINT", "inches", "0"},
        {"Print", "Empty", ""},
        // One pair of matching quotes around the value is dropped, blanks inside kept.
        {"Print", "Height", "420"},
        {"Print", "Width", "500"},
        {"Print", "Padded", " a b "},
        {"Print", "Doubled", "\"x\""},
        {"Print", "Unmatched", "\"7'"},
        {"Print", "Lone", "\""},
        {"Print", "EmptyQuotes", ""},
        {"Print", "Inner", "a\"b\""},
        {"Print", "Dup", "second section"},
        {"Print", "Commented", "default"},
        {"Print", "no equals sign", "default"},
        {"Print", "Key", "default"},
        {"Other", "KEY", "other"},
        {"", "top", "default"},
        {"Missing", "Inches", "default"},
    };
    for (const StringCase& c : strings)
        EXPECT_EQ(ini.readString(c.section, c.key, "default"), c.expected) << c.key;

    struct IntCase {
        const char* key;
        int expected;
    };
    const IntCase integers[] = {
        {"Inches", 0},    {"Hex", 512},       {"HexUpper", 31},   {"Neg", -12},
        {"Plus", 7},      {"ZeroX", -99},     {"Bad", -99},       {"Big", -99},
        {"Min", INT_MIN}, {"HexMax", -1},     {"HexTooBig", -99}, {"HexSigned", -99},
        {"Spaced", -99},  {"Empty", -99},     {"Missing", -99},   {"Height", 420},
        {"Width", 500},   {"Unmatched", -99},
    };
    for (const IntCase& c : integers)
        EXPECT_EQ(ini.readInteger("Print", c.key, -99), c.expected) << c.key;

    EXPECT_FALSE(ini.readBool("Print", "Inches", true));
    EXPECT_TRUE(ini.readBool("Print", "Neg", false));
    EXPECT_TRUE(ini.readBool("Print", "Bad", true));
    EXPECT_FALSE(ini.readBool("Print", "Bad", false));
}

TEST_F(IniFileTest, ParseKeepsEveryByte) {
    static const char Binary[] = "\0\xff\xfe[=]\n\n=\n[\n]x\n\r\r\n\xc3(";
    const QByteArray texts[] = {
        sample,
        "[A]\r\nx=1\r\n; note\r\n\r\n[B]\r\ny = 2", // CRLF, no final line break
        QByteArray::fromRawData(Binary, sizeof Binary - 1),
        "",
    };
    for (const QByteArray& text : texts)
        EXPECT_EQ(IniDocument::parse(text).serialize(), text);
}

TEST_F(IniFileTest, WritesChangeOnlyTheirOwnLine) {
    write("; settings\n[print]\nInches = 1 ; unit\nXOffset=0\n; end of print\n\n[Other]\nk=v\n");
    IniFile ini(path());
    ini.writeString("PRINT", "inches", "0");  // existing key: value replaced, name kept
    ini.writeString("Print", "Width", "500"); // new key: after the section's last key
    ini.writeString("Fresh", "Key", "value"); // new section: at the end
    EXPECT_EQ(contents(), "; settings\n[print]\nInches =0\nXOffset=0\nWidth=500\n"
                          "; end of print\n\n[Other]\nk=v\n[Fresh]\nKey=value\n");
    EXPECT_EQ(IniFile(path()).readString("Print", "Width", ""), "500");
    // The write went through a temporary file renamed over the old one.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"orv.ini"});
}

TEST_F(IniFileTest, AddedLinesFollowTheFileLineBreaks) {
    write("[Print]\r\nInches=1");
    IniFile ini(path());
    ini.writeString("Print", "Left", "3");
    ini.writeString("Other", "A", "b");
    EXPECT_EQ(contents(), "[Print]\r\nInches=1\r\nLeft=3\r\n[Other]\r\nA=b\r\n");
}

TEST_F(IniFileTest, CreatesTheFileAndItsFolder) {
    QString nested = m_dir.filePath("Quenmark/deep/orv.ini");
    IniFile ini(nested);
    ini.writeString("Print", "Inches", "1");
    EXPECT_EQ(IniFile(nested).readInteger("Print", "Inches", 0), 1);
}

TEST_F(IniFileTest, UnwritableTargetsRaiseAndChangeNothing) {
    write("a regular file");
    QString underFile = path() + "/orv.ini";
    IniFile blocked(underFile);
    EXPECT_EQ(failure(blocked, "Inches", "1"), "Unable to write to " + underFile);

    // A folder where the file should be is not replaced.
    QString folder = m_dir.filePath("folder.ini");
    ASSERT_TRUE(QDir().mkpath(folder));
    IniFile onFolder(folder);
    EXPECT_EQ(failure(onFolder, "Inches", "1"), "Unable to write to " + folder);

    // Text that would read back as other lines is refused; the file and the object keep
    // their contents.
    QString ini = m_dir.filePath("lines.ini");
    write("[Print]\nInches=1\n", ini);
    IniFile lines(ini);
    EXPECT_EQ(failure(lines, "Inches", "0\n[Evil]"), "Unable to write to " + ini);
    EXPECT_EQ(failure(lines, "A=B", "1"), "Unable to write to " + ini);
    EXPECT_EQ(lines.readString("Print", "Inches", ""), "1");
    EXPECT_EQ(IniFile(ini).readString("Print", "Inches", ""), "1");
}

TEST_F(IniFileTest, OversizedFileIsNeitherReadNorReplaced) {
    QByteArray big = "[Print]\nInches=0\n";
    big.append(IniFile::maxSize, ';');
    write(big);
    IniFile ini(path());
    EXPECT_TRUE(ini.readBool("Print", "Inches", true));
    EXPECT_EQ(failure(ini, "Inches", "1"), "Unable to write to " + path());
    EXPECT_EQ(QFileInfo(path()).size(), big.size());
}

TEST(PrintSettingsPath, FollowsXdgConfigHome) {
    bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    QByteArray home = qgetenv("HOME");
    qputenv("HOME", "/home/ann");
    const char* cases[][2] = {
        {"/tmp/conf", "/tmp/conf/Quenmark/orv.ini"},
        {"", "/home/ann/.config/Quenmark/orv.ini"},
        {"relative/conf", "/home/ann/.config/Quenmark/orv.ini"},
    };
    for (const auto& c : cases) {
        qputenv("XDG_CONFIG_HOME", c[0]);
        EXPECT_EQ(printSettingsPath(), c[1]) << c[0];
    }
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", saved);
    else
        qunsetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home);
}

} // namespace

} // namespace orv
