/*
 * Tests the update launch: asking the user, reading the updater's version from a local HTTP server
 * and the installed updater's version record, downloading a newer updater into the program folder,
 * and starting the installed updater elevated with the quoted update and editor paths. A
 * parameterized table drives UpdateLauncher through UpdaterRefresh, WebClient and a recording
 * launcher. Each row compares the outcome, the boxes, the log lines, the starts and the files left
 * in the program folder. Single tests cover a silent server, a failed download next to an earlier
 * one, a folder that cannot be written, refused elevation, and an install left to the package
 * manager. The last tests cover argument quoting, reading version records and the system launcher
 * itself.
 */
#include "LocalHttpServer.h"
#include "ProgramFileVersion.h"
#include "QtPrinters.h"
#include "ReadOnlyFolder.h"
#include "RecordingLauncher.h"
#include "RecordingLog.h"
#include "ScriptedPrompts.h"
#include "TestUpdaterKey.h"
#include "updates/FileVersion.h"
#include "updates/SystemProgramLauncher.h"
#include "updates/UpdateLauncher.h"
#include "updates/UpdaterRefresh.h"
#include "updates/WebClient.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

using Response = LocalHttpServer::Response;

// The paths the tests serve on the local server; SetUp serves the signature path for every fixture
// test.
constexpr const char *kUpdaterVersionPath = "/download/update/Sombrant_Win_Updater_Version.php";
constexpr const char *kUpdaterPath = "/download/update/Sombrant_Win_Updater.exe";
constexpr const char *kSignaturePath = "/download/update/Sombrant_Win_Updater.exe.sig";
// The new updater's bytes; SetUp serves a signature made over exactly these, and rows that
// download compare the saved file against them byte for byte.
const QByteArray kNewUpdater = QByteArray("new updater program ") + QByteArray(200'000, 'u');
const QString kQuestion =
    "This action will update the Sombrant Editor to the latest version. Do you want to continue?";
const QString kDownloaded = "New updater downloaded! Click OK to proceed with the update.";
const QString kLaunchFailed = "Failed to launch updater. Please run as administrator.";
using Outcome = UpdateLauncher::Outcome;
// The one box of an update that did not start: its plain words, then the
// reasons, "%updater" standing for the installed updater's path.
QString box(const char *plainWords, const QStringList &reasons)
{
    // For example, box(X, {"a", "b"}) gives X, a blank line, then "a", a line break and "b".
    return QString::fromLatin1(plainWords) + "\n\n" + reasons.join('\n');
}

// A 200 answer carrying the body; the last field is false, as in every answer that is sent, while
// the silent-server test sets it true.
Response text(const QByteArray &body)
{
    return Response{200, "OK", body, {}, false};
}

// Which starts a launch made: the updater without arguments (after a
// download), and with the two quoted paths.
enum class StartKind { Bare, WithPaths };

// One row of the launch table: the user's answer, the installed updater's version if there is one,
// the server's two answers, and all that must come of them.
struct LaunchCase {
    const char *name;
    bool answerYes;
    std::optional<std::pair<int, int>> installed;  // the installed updater's version
    Response versionAnswer;
    Response downloadAnswer;
    Outcome outcome;
    QStringList messages;
    QStringList log;
    QList<StartKind> starts;
    bool downloaded;  // "Sombrant_Win_Updater_Update.exe" holds the server's program
};

// gtest names a failing row by its name rather than by its bytes.
void PrintTo(const LaunchCase &c, std::ostream *os)
{
    *os << c.name;
}

const Response kDownloadOk{200, "OK", kNewUpdater, {}, false};
const Response kDownloadMissing{404, "Not Found", "<html>not here</html>", {}, false};

// A 404 with a reason text of its own, so the messages show that the reason is taken from the
// server's answer.
const Response kNoUpdaterHere{404, "File not found", "<html>not here</html>", {}, false};

// Rows that check versions log the server's version, then the local one, then both with the dot
// dropped: 1.2 becomes "12", 1.10 becomes "110" and 2.0 becomes "20". NewerMajorOnServer and
// OlderOnServer show that major comes before minor: 2.0 beats 1.10 and 1.9 does not. A row that
// downloads starts the updater twice, first bare, then with the paths.
const LaunchCase kLaunchCases[] = {
    {"AnsweredNo", false, std::pair{1, 2}, text("1.3"), kDownloadOk, Outcome::Declined, {}, {}, {}, false},
    {"SameVersion", true, std::pair{1, 2}, text("1.2"), kDownloadOk, Outcome::Started, {},
     {"updater version on server: 1.2", "local updater exists, check version...", "currentUpdaterVersion: 1.2",
      "12", "12"},
     {StartKind::WithPaths}, false},
    {"NewerOnServer", true, std::pair{1, 2}, text("1.3"), kDownloadOk, Outcome::Started, {kDownloaded},
     {"updater version on server: 1.3", "local updater exists, check version...", "currentUpdaterVersion: 1.2",
      "13", "12", "New version of the updater found on server, downloading the new updater..."},
     {StartKind::Bare, StartKind::WithPaths}, true},
    {"NewerMajorOnServer", true, std::pair{1, 10}, text("2.0\n"), kDownloadOk, Outcome::Started, {kDownloaded},
     {"updater version on server: 2.0", "local updater exists, check version...", "currentUpdaterVersion: 1.10",
      "20", "110", "New version of the updater found on server, downloading the new updater..."},
     {StartKind::Bare, StartKind::WithPaths}, true},
    {"OlderOnServer", true, std::pair{1, 10}, text("1.9"), kDownloadOk, Outcome::Started, {},
     {"updater version on server: 1.9", "local updater exists, check version...", "currentUpdaterVersion: 1.10",
      "19", "110"},
     {StartKind::WithPaths}, false},
    // The download is kept beside where the updater belongs; with none
    // installed nothing can take it into use, and nothing is started.
    {"NoneInstalled", true, std::nullopt, text("1.3"), kDownloadOk, Outcome::Failed,
     {kDownloaded, box(UpdateLauncher::UpdaterNotInstalled, {"Not found: %updater"})},
     {"updater version on server: 1.3", "Local updater not found, proceed with download..."}, {}, true},
    // A server without the updater: one box with every reason, nothing
    // started, and the editor runs on.
    {"ServerWithoutUpdater", true, std::nullopt, kNoUpdaterHere, kNoUpdaterHere, Outcome::Failed,
     {box(UpdateLauncher::UpdaterNotObtained,
          {"Error: File not found", "Download failed: HTTP 404 File not found", "Not found: %updater"})},
     {"Error: File not found", "Local updater not found, proceed with download...",
      "Download failed: HTTP 404 File not found"},
     {}, false},
    // The installed updater starts all the same; what went wrong is logged.
    {"VersionNotFound", true, std::pair{1, 2}, Response{404, "Not Found", "1.3", {}, false}, kDownloadOk,
     Outcome::Started, {}, {"Error: Not Found", "local updater exists, check version..."},
     {StartKind::WithPaths}, false},
    {"VersionGarbage", true, std::pair{1, 2}, text("<html>"), kDownloadOk, Outcome::Started, {},
     {"updater version on server: <html>", "Updater version check failed: unexpected answer",
      "local updater exists, check version..."},
     {StartKind::WithPaths}, false},
    {"DownloadNotFound", true, std::pair{1, 2}, text("1.3"), kDownloadMissing, Outcome::Started, {},
     {"updater version on server: 1.3", "local updater exists, check version...", "currentUpdaterVersion: 1.2",
      "13", "12", "New version of the updater found on server, downloading the new updater...",
      "Download failed: HTTP 404 Not Found"},
     {StartKind::WithPaths}, false},
};

// Each test gets two fresh temporary folders, a server on a local address, and recorders for the
// log, the prompts and the starts.
class UpdaterLaunch : public ::testing::TestWithParam<LaunchCase> {
protected:
    void SetUp() override
    {
        // Every later path is built on these folders, so the test stops here if one could not be
        // made.
        ASSERT_TRUE(programFolder.isValid() && tempFolder.isValid());
        ASSERT_FALSE(server.address().isEmpty());
        // The editor's own file, left empty; its name holds a blank, so the start arguments only
        // come out right if they are quoted.
        editorProgram = QDir(programFolder.path()).filePath("sombrant editor");
        QFile editor(editorProgram);
        ASSERT_TRUE(editor.open(QIODevice::WriteOnly));
        // Every fixture test serves the same signature, made with the test key over kNewUpdater.
        server.serve(kSignaturePath, text(TestUpdaterKey::sign(kNewUpdater)));
    }

    QString inProgramFolder(const char *name) const { return QDir(programFolder.path()).filePath(name); }

    QTemporaryDir programFolder;
    QTemporaryDir tempFolder;
    QString editorProgram;
    LocalHttpServer server;
    RecordingLog log;
    ScriptedPrompts prompts;
    RecordingLauncher launcher;
};

TEST_P(UpdaterLaunch, RefreshesTheUpdaterAndStartsItWithTheTwoPaths)
{
    const LaunchCase &c = GetParam();
    // An installed updater is a program file whose version record carries the row's major and
    // minor.
    if (c.installed) {
        ASSERT_TRUE(writeProgramWithVersion(inProgramFolder("Sombrant_Win_Updater.exe"), c.installed->first,
                                            c.installed->second));
    }
    server.serve(kUpdaterVersionPath, c.versionAnswer);
    server.serve(kUpdaterPath, c.downloadAnswer);
    // The single yes/no answer goes to the update question.
    prompts.yesNoAnswers.push_back(c.answerYes);

    WebClient client(server.address());
    // The refresh works in the program folder and trusts only the test key; the launcher takes the
    // temp folder for the editor update's path, and the editor's own path.
    UpdaterRefresh refresh(client, log, prompts, launcher, programFolder.path(), TestUpdaterKey::trust());
    UpdateLauncher update(prompts, refresh, launcher, tempFolder.path(), editorProgram);
    const Outcome outcome = update.LaunchUpdate();

    // Native separators, because the boxes and starts show the path as the system writes it.
    const QString updater = QDir::toNativeSeparators(inProgramFolder("Sombrant_Win_Updater.exe"));
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(prompts.questions, QStringList{kQuestion});
    // Any "%updater" in a row's messages becomes the installed updater's native path.
    EXPECT_EQ(prompts.boxes, QStringList(c.messages).replaceInStrings("%updater", updater));
    EXPECT_EQ(log.lines, c.log);

    // The editor update in the temp folder and then the editor, each in double quotes and
    // separated by one blank.
    const QString twoPaths = "\"" + QDir::toNativeSeparators(QDir(tempFolder.path()).filePath("Sombrant_Editor_Update.exe"))
        + "\" \"" + QDir::toNativeSeparators(editorProgram) + "\"";
    QList<RecordingLauncher::Start> expectedStarts;
    for (StartKind kind : c.starts)
        expectedStarts << RecordingLauncher::Start{updater, kind == StartKind::Bare ? QString() : twoPaths};
    EXPECT_EQ(launcher.starts, expectedStarts);

    // After No, nothing at all was requested from the server.
    if (!c.answerYes) {
        EXPECT_TRUE(server.requestedPaths().isEmpty());
    }
    // Only what belongs there: the editor, the installed updater, a complete
    // download; never a partial or temporary file.
    QStringList expectedFiles{"sombrant editor"};
    if (c.installed)
        expectedFiles << "Sombrant_Win_Updater.exe";
    if (c.downloaded)
        expectedFiles << "Sombrant_Win_Updater_Update.exe";
    expectedFiles.sort();
    // Hidden files are listed too, so a leftover partial or temporary download would show up here.
    EXPECT_EQ(QDir(programFolder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expectedFiles);
    if (c.downloaded) {
        QFile download(inProgramFolder("Sombrant_Win_Updater_Update.exe"));
        ASSERT_TRUE(download.open(QIODevice::ReadOnly));
        // The saved download has to equal the served bytes exactly.
        EXPECT_TRUE(download.readAll() == kNewUpdater);
    }
}

// The name generator gives each test its row's name as a suffix.
INSTANTIATE_TEST_SUITE_P(Server, UpdaterLaunch, ::testing::ValuesIn(kLaunchCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(UpdaterLaunch, StopsWithNothingStartedWhenTheServerDoesNotAnswer)
{
    ASSERT_TRUE(writeProgramWithVersion(inProgramFolder("Sombrant_Win_Updater.exe"), 1, 2));
    // The final true makes the server hold back its answer to the version path.
    server.serve(kUpdaterVersionPath, Response{200, "OK", {}, {}, true});

    // 300 is the client's wait in milliseconds, which the box shows as 0.3 s.
    WebClient client(server.address(), 300);
    UpdaterRefresh refresh(client, log, prompts, launcher, programFolder.path(), TestUpdaterKey::trust());
    UpdateLauncher update(prompts, refresh, launcher, tempFolder.path(), editorProgram);

    EXPECT_EQ(update.LaunchUpdate(), Outcome::Failed);
    // The box names the host and the wait, and no start is made even though an updater is
    // installed.
    EXPECT_EQ(prompts.boxes,
              QStringList{box(UpdateLauncher::NoServerAnswer, {"no answer from 127.0.0.1 within 0.3 s"})});
    EXPECT_TRUE(launcher.starts.isEmpty());
}

TEST_F(UpdaterLaunch, KeepsAnEarlierDownloadWhenTheNextOneFails)
{
    ASSERT_TRUE(writeProgramWithVersion(inProgramFolder("Sombrant_Win_Updater.exe"), 1, 2));
    // An earlier complete download already sits where a new one would be saved.
    QFile earlier(inProgramFolder("Sombrant_Win_Updater_Update.exe"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier download");
    earlier.close();
    // A 500 with part of a body: the failed download must neither replace nor damage the earlier
    // file.
    server.serve(kUpdaterPath, Response{500, "Internal Server Error", "half a program", {}, false});

    WebClient client(server.address());
    UpdaterRefresh refresh(client, log, prompts, launcher, programFolder.path(), TestUpdaterKey::trust());
    // DownloadUpdater is called on its own, without a launch.
    EXPECT_FALSE(refresh.DownloadUpdater());

    // The recorded problem carries the server's code and reason text.
    EXPECT_EQ(refresh.problems(), QStringList{"Download failed: HTTP 500 Internal Server Error"});
    EXPECT_TRUE(prompts.messages.isEmpty()) << "told once, by the launch";
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "earlier download");
    // No temporary or partial file is left beside the two updaters and the editor.
    EXPECT_EQ(QDir(programFolder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"Sombrant_Win_Updater.exe", "Sombrant_Win_Updater_Update.exe", "sombrant editor"}));
    EXPECT_TRUE(launcher.starts.isEmpty());
}

TEST_F(UpdaterLaunch, ReportsAProgramFolderItCannotWriteTo)
{
    ASSERT_TRUE(writeProgramWithVersion(inProgramFolder("Sombrant_Win_Updater.exe"), 1, 2));
    server.serve(kUpdaterPath, kDownloadOk);
    // The refresh is pointed at a folder that does not exist.
    const QString missingFolder = QDir(programFolder.path()).filePath("gone");

    WebClient client(server.address());
    UpdaterRefresh refresh(client, log, prompts, launcher, missingFolder, TestUpdaterKey::trust());
    EXPECT_FALSE(refresh.DownloadUpdater());

    ASSERT_EQ(refresh.problems().size(), 1);
    // Only the start of the message is checked: the prefix followed by the folder's native path.
    EXPECT_TRUE(refresh.problems()[0].startsWith("Download failed: " + QDir::toNativeSeparators(missingFolder)))
        << refresh.problems()[0];
    EXPECT_TRUE(server.requestedPaths().isEmpty()) << "nothing is fetched that cannot be kept";
    EXPECT_TRUE(launcher.starts.isEmpty());
}

TEST_F(UpdaterLaunch, SaysWhenTheElevationIsRefused)
{
    ASSERT_TRUE(writeProgramWithVersion(inProgramFolder("Sombrant_Win_Updater.exe"), 1, 2));
    server.serveText(kUpdaterVersionPath, "1.2");
    // The recording launcher reports the elevated start as refused.
    launcher.refuseElevation = true;

    WebClient client(server.address());
    UpdaterRefresh refresh(client, log, prompts, launcher, programFolder.path(), TestUpdaterKey::trust());
    UpdateLauncher update(prompts, refresh, launcher, tempFolder.path(), editorProgram);

    EXPECT_EQ(update.LaunchUpdate(), Outcome::Failed) << "the editor runs on";
    EXPECT_EQ(prompts.boxes, QStringList{box(UpdateLauncher::UpdaterDidNotStart, {kLaunchFailed})});
    // One start was tried, and its refusal became the single box with the launch-failed reason.
    EXPECT_EQ(launcher.starts.size(), 1);
}

// The .deb puts the editor in the system's folders: Update Now says how the
// package manager updates it, and asks, fetches and starts nothing.
TEST_F(UpdaterLaunch, AnEditorFolderItCannotWriteIsLeftToThePackageManager)
{
    // Where a folder cannot be locked against writing here, the test is skipped with the reason it
    // gives.
    ReadOnlyFolder system;
    if (const char *why = system.unavailable())
        GTEST_SKIP() << why;
    // The updater is written before the lock, so the locked folder holds an installed updater that
    // the refresh cannot replace.
    ASSERT_TRUE(writeProgramWithVersion(system.filePath("Sombrant_Win_Updater.exe"), 1, 2));
    ASSERT_TRUE(system.lock());
    server.serveText(kUpdaterVersionPath, "1.3");
    server.serve(kUpdaterPath, kDownloadOk);

    WebClient client(server.address());
    UpdaterRefresh refresh(client, log, prompts, launcher, system.path(), TestUpdaterKey::trust());
    // The last argument is the version the box names; the editor's path lies inside the locked
    // folder.
    UpdateLauncher update(prompts, refresh, launcher, tempFolder.path(), system.filePath("sombrant-editor"), "1.12");

    // The folder is found unwritable before anything else happens: no question is asked and
    // nothing is requested or started.
    EXPECT_EQ(update.LaunchUpdate(), Outcome::PackageManaged);
    EXPECT_EQ(prompts.boxes, QStringList{"This editor was installed by the system's package manager. Update it "
                                         "there: the package sombrant-editor, version 1.12 is available."});
    EXPECT_TRUE(prompts.failures.isEmpty());
    EXPECT_TRUE(prompts.questions.isEmpty());
    EXPECT_TRUE(server.requestedPaths().isEmpty());
    EXPECT_TRUE(launcher.starts.isEmpty());
}

TEST(UpdateLauncher, QuotesEachPathAndSeparatesThemByOneBlank)
{
    const struct {
        const char *update;
        const char *editor;
        const char *text;
    } table[] = {
        {R"(C:\Users\me\AppData\Local\Temp\Sombrant_Editor_Update.exe)", R"(C:\Tools\Editor\Sombrant Editor.exe)",
         R"("C:\Users\me\AppData\Local\Temp\Sombrant_Editor_Update.exe" "C:\Tools\Editor\Sombrant Editor.exe")"},
        {"/tmp/Sombrant_Editor_Update.exe", "/opt/sombrant/bin/sombrant-editor",
         R"("/tmp/Sombrant_Editor_Update.exe" "/opt/sombrant/bin/sombrant-editor")"},
    };
    for (const auto &row : table) {
        // Each path is wrapped in double quotes and the two are joined by one blank, whether they
        // hold blanks and backslashes or only slashes.
        const QString text = UpdateLauncher::argumentText(row.update, row.editor);
        EXPECT_EQ(text, row.text);
        // Split back as the shell hands them over, the paths come out whole.
        EXPECT_EQ(SystemProgramLauncher::splitArguments(text), (QStringList{row.update, row.editor}));
    }
}

TEST(FileVersion, ReadsMajorAndMinorFromTheVersionRecord)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Sombrant_Win_Updater.exe");
    const struct {
        quint16 major, minor;
        const char *text;
    } table[] = {{1, 2, "1.2"}, {1, 11, "1.11"}, {2, 0, "2.0"}, {65535, 65535, "65535.65535"}};
    for (const auto &row : table) {
        // The same path is rewritten for each row, so each read sees only that row's record.
        ASSERT_TRUE(writeProgramWithVersion(path, row.major, row.minor));
        EXPECT_EQ(FileVersion::majorMinor(path), row.text);
    }
    QFile plain(path);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A script carries no version record, so its version is empty, and so is a missing file's.
    plain.write("#!/bin/sh\nexit 0\n");
    plain.close();
    EXPECT_EQ(FileVersion::majorMinor(path), "");
    EXPECT_EQ(FileVersion::majorMinor(folder.filePath("missing.exe")), "");
}

TEST(SystemProgramLauncher, StartsNothingThatIsNotAProgram)
{
    QTemporaryDir folder;
    SystemProgramLauncher launcher;
    // The path names no file at all, so the start is refused.
    EXPECT_FALSE(launcher.startElevated(folder.filePath("Sombrant_Win_Updater.exe"), "\"a\" \"b\""));
}

TEST(SystemProgramLauncher, StartsTheProgramWithTheSplitArgumentsWithoutPkexec)
{
    // Where pkexec is installed the start would go through it and wait for a password, so the test
    // only runs where it is absent.
    if (!QStandardPaths::findExecutable("pkexec").isEmpty())
        GTEST_SKIP() << "pkexec would ask for a password here";
    QTemporaryDir folder;
    const QString record = folder.filePath("arguments.txt");
#ifdef Q_OS_WIN
    // The shell starts a batch file as it starts a program, and hands it the
    // argument text to split as a program would.
    const QString program = folder.filePath("Sombrant_Win_Updater.cmd");
    // Both scripts write to a .part file and then move it onto the record, so the test never reads
    // a record that is only half written.
    const QString part = QDir::toNativeSeparators(record + ".part");
    // %~1 and %~2 echo the first two arguments with their quotes removed, one per line.
    const QByteArray text = ("@echo off\r\n>\"" + part + "\" echo %~1\r\n>>\"" + part + "\" echo %~2\r\nmove /y \"" + part
                             + "\" \"" + QDir::toNativeSeparators(record) + "\" >nul\r\n")
                                .toLocal8Bit();
    // The first path holds a blank inside its quotes, so splitting at blanks alone would cut it in
    // two.
    const QString arguments = "\"C:\\with blank\\Sombrant_Editor_Update.exe\" \"C:\\editor\"";
    const QByteArray expected = "C:\\with blank\\Sombrant_Editor_Update.exe\r\nC:\\editor\r\n";
#else
    const QString program = folder.filePath("Sombrant_Win_Updater.exe");
    // The script prints each argument it gets on its own line.
    const QByteArray text = ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record + ".part'\nmv '"
                             + record + ".part' '" + record + "'\n")
                                .toLocal8Bit();
    const QString arguments = "\"/tmp/with blank/Sombrant_Editor_Update.exe\" \"/opt/editor\"";
    const QByteArray expected = "/tmp/with blank/Sombrant_Editor_Update.exe\n/opt/editor\n";
#endif
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(text);
    script.close();
    // The owner has to be allowed to run the file for it to start as a program.
    script.setPermissions(script.permissions() | QFile::ExeOwner);

    SystemProgramLauncher launcher;
    ASSERT_TRUE(launcher.startElevated(program, arguments));
    // The record exists only once the script has finished, so the test waits up to 10 s for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 10'000));
    QFile written(record);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Each argument arrives whole and in its order.
    EXPECT_EQ(written.readAll(), expected);
}

}  // namespace
