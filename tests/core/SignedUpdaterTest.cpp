/*
 * Checks the updater signature check on its own, against a table of key, content and signature
 * rows with exact refusal texts. Then runs a full update launch against a local server that offers
 * a newer updater version, the updater itself and a signature answer set by each case; each case
 * also sets whether plain http to this computer is allowed. Afterwards the test checks that the
 * installed updater is byte for byte as before and that the folder holds only the two expected
 * files. It then checks one of two results: the new updater was kept and two starts were recorded,
 * or the earlier download is still there, the refusal was shown, warned about and logged, and
 * nothing was started.
 */
#include "LocalHttpServer.h"
#include "ProgramFileVersion.h"
#include "QtPrinters.h"
#include "RecordingLauncher.h"
#include "RecordingLog.h"
#include "ScriptedPrompts.h"
#include "TestUpdaterKey.h"
#include "updates/UpdateLauncher.h"
#include "updates/UpdaterRefresh.h"
#include "updates/UpdaterSignature.h"
#include "updates/WebClient.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Only an updater the makers signed is kept, and only what is kept is ever
// started or taken into use.
namespace {

using Response = LocalHttpServer::Response;

// Flips the lowest bit of one byte; the array is taken by value, so the constant it comes from is
// unchanged.
QByteArray flipped(QByteArray bytes, qsizetype at)
{
    bytes[at] = char(bytes[at] ^ 0x01);
    return bytes;
}

// RFC 8032's test vectors 1 (empty content) and 2 (one byte).
const QByteArray kKey1 = QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
const QByteArray kSignature1 = QByteArray::fromHex(
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e06522490155"
    "5fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
const QByteArray kKey2 = QByteArray::fromHex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
const QByteArray kContent2 = QByteArray::fromHex("72");
const QByteArray kSignature2 = QByteArray::fromHex(
    "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
    "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");

// Given whenever the lengths are right but the signature does not fit the content and key; a wrong
// length or a missing key gets its own text.
const QString kMismatch = "the updater's signature does not match it: it was not signed by the editor's makers, "
                          "or it was changed after signing";

TEST(UpdaterSignature, AcceptsOnlyTheKeysSignatureOfTheContent)
{
    const struct {
        const char *name;
        QByteArray key, content, signature;
        QString why;  // empty: valid
    } table[] = {
        {"Vector1", kKey1, {}, kSignature1, {}},
        {"Vector2", kKey2, kContent2, kSignature2, {}},
        {"ContentChanged", kKey2, "s", kSignature2, kMismatch},
        {"ContentLonger", kKey2, kContent2 + '\0', kSignature2, kMismatch},
        {"FirstHalfChanged", kKey2, kContent2, flipped(kSignature2, 0), kMismatch},
        {"SecondHalfChanged", kKey2, kContent2, flipped(kSignature2, 63), kMismatch},
        {"OtherKey", kKey1, kContent2, kSignature2, kMismatch},
        {"Truncated", kKey2, kContent2, kSignature2.left(63), "the updater's signature is 63 bytes long, not 64"},
        {"Longer", kKey2, kContent2, kSignature2 + '\0', "the updater's signature is 65 bytes long, not 64"},
        {"Empty", kKey2, kContent2, {}, "the updater's signature is 0 bytes long, not 64"},
        {"NoKey", {}, kContent2, kSignature2, "the editor holds no key to check the updater's signature with"},
    };
    for (const auto &row : table) {
        QString why;
        // verify both returns the verdict and fills `why`; on success `why` must stay empty.
        EXPECT_EQ(UpdaterSignature(row.key).verify(row.content, row.signature, &why), row.why.isEmpty()) << row.name;
        EXPECT_EQ(why, row.why) << row.name;
    }
    // The build setting reaches the program whole.
    EXPECT_EQ(UpdaterSignature::builtInKey().size(), UpdaterSignature::KeyBytes);
}

constexpr const char *kUpdaterVersionPath = "/download/update/Sombrant_Win_Updater_Version.php";
constexpr const char *kUpdaterPath = "/download/update/Sombrant_Win_Updater.exe";
constexpr const char *kSignaturePath = "/download/update/Sombrant_Win_Updater.exe.sig";
// 20 bytes of text plus 100'000 filler bytes gives a 100'020-byte updater.
const QByteArray kNewUpdater = QByteArray("new updater program ") + QByteArray(100'000, 'u');
const QByteArray kEarlierDownload = "earlier download";

Response whole(const QByteArray &body)
{
    return Response{200, "OK", body, {}, false};
}

// An endless signature body, which the signature's 64-byte bound must cut short.
Response flood()
{
    Response response{200, "OK", {}, {}, false};
    response.flow = Response::Flow::Flood;
    return response;
}

struct SignedCase {
    const char *name;
    Response signature;
    bool plainHttpAllowed;  // the tests' seam for a server on this computer
    QString refusal;        // why the download was refused; empty: it is kept
};

void PrintTo(const SignedCase &c, std::ostream *os)
{
    *os << c.name;
}

const QByteArray kSigned = TestUpdaterKey::sign(kNewUpdater);
// "%server" is replaced with the server's address when the reason is built, because that address
// is known only once the server runs.
const QString kSignatureAddress = "%server" + QString(kSignaturePath);

// A signature cut to 32 bytes is reported with its length, while a signature one byte too long and
// an endless one share the "longer than 64 bytes" text. PlainHttp is refused before the updater is
// fetched.
const SignedCase kSignedCases[] = {
    {"Signed", whole(kSigned), true, {}},
    {"WrongSignature", whole(flipped(kSigned, 10)), true, kMismatch},
    {"SignatureOfAnotherFile", whole(TestUpdaterKey::sign("another program")), true, kMismatch},
    {"SignedWithAnotherKey",
     whole(TestUpdaterKey::sign(kNewUpdater, QByteArray::fromHex(
                                                 "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb"))),
     true, kMismatch},
    {"NoSignature", {404, "Not Found", "<html>not here</html>", {}, false}, true,
     "the server has no signature for the updater (" + kSignatureAddress + ": HTTP 404 Not Found)"},
    {"TruncatedSignature", whole(kSigned.left(32)), true, "the updater's signature is 32 bytes long, not 64"},
    {"SignatureOneByteLonger", whole(kSigned + '\0'), true, "the updater's signature is longer than 64 bytes"},
    {"EndlessSignature", flood(), true, "the updater's signature is longer than 64 bytes"},
    {"PlainHttp", whole(kSigned), false, "the updater is taken only from an https address, not from %server"
                                         + QString(kUpdaterPath)},
};

class SignedUpdater : public ::testing::TestWithParam<SignedCase> {};

// The installed updater is 1.2 and the server offers 1.3, with an earlier
// download beside it.
TEST_P(SignedUpdater, KeepsAndStartsOnlyWhatTheMakersSigned)
{
    const SignedCase &c = GetParam();
    QTemporaryDir programFolder, tempFolder;
    ASSERT_TRUE(programFolder.isValid() && tempFolder.isValid());
    const QString installed = programFolder.filePath("Sombrant_Win_Updater.exe");
    const QString download = programFolder.filePath("Sombrant_Win_Updater_Update.exe");
    // The installed updater is version 1.2, so the 1.3 offered by the server counts as newer.
    ASSERT_TRUE(writeProgramWithVersion(installed, 1, 2));
    QFile installedFile(installed);
    ASSERT_TRUE(installedFile.open(QIODevice::ReadOnly));
    const QByteArray installedBytes = installedFile.readAll();
    installedFile.close();
    QFile earlier(download);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write(kEarlierDownload);
    earlier.close();

    LocalHttpServer server;
    ASSERT_FALSE(server.address().isEmpty());
    server.serveText(kUpdaterVersionPath, "1.3");
    server.serve(kUpdaterPath, whole(kNewUpdater));
    server.serve(kSignaturePath, c.signature);
    UpdaterTrust trust = TestUpdaterKey::trust();
    // Only the plain-http permission changes from case to case; the key is always the test key.
    trust.plainHttpOnThisComputer = c.plainHttpAllowed;

    WebClient client(server.address());
    RecordingLog log;
    ScriptedPrompts prompts;
    RecordingLauncher launcher;
    UpdaterRefresh refresh(client, log, prompts, launcher, programFolder.path(), trust);
    const QString editor = programFolder.filePath("sombrant-editor");
    UpdateLauncher update(prompts, refresh, launcher, tempFolder.path(), editor);
    const UpdateLauncher::Outcome outcome = update.LaunchUpdate();

    QFile installedAfter(installed), downloadAfter(download);
    ASSERT_TRUE(installedAfter.open(QIODevice::ReadOnly) && downloadAfter.open(QIODevice::ReadOnly));
    // The installed file must not change in any case, whether the download was kept or refused.
    EXPECT_TRUE(installedAfter.readAll() == installedBytes) << "the installed updater is never written";
    const QByteArray kept = downloadAfter.readAll();
    // Nothing half-written or unchecked is left under any name.
    EXPECT_EQ(QDir(programFolder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"Sombrant_Win_Updater.exe", "Sombrant_Win_Updater_Update.exe"}));
    if (c.refusal.isEmpty()) {
        EXPECT_EQ(outcome, UpdateLauncher::Outcome::Started);
        EXPECT_TRUE(kept == kNewUpdater) << kept.size() << " bytes";
        EXPECT_EQ(prompts.boxes, QStringList{"New updater downloaded! Click OK to proceed with the update."});
        // A kept updater leads to two recorded starts and one box, and the launch reports Started.
        EXPECT_EQ(launcher.starts.size(), 2);
        return;
    }
    // The expected reason adds "Download refused: " to the case's refusal and puts the server's
    // real address in place of "%server".
    const QString reason = "Download refused: " + QString(c.refusal).replace("%server", server.address());
    EXPECT_EQ(outcome, UpdateLauncher::Outcome::Failed);
    EXPECT_TRUE(kept == kEarlierDownload) << kept.size() << " bytes in its place";
    // The box puts the refusal headline, a blank line and the reason together, while the warning
    // holds only the headline.
    EXPECT_EQ(prompts.boxes, QStringList{QString(UpdateLauncher::UpdaterRefused) + "\n\n" + reason});
    EXPECT_EQ(prompts.failures, QStringList{UpdateLauncher::UpdaterRefused}) << "a warning";
    EXPECT_TRUE(launcher.starts.isEmpty()) << "nothing is started";
    EXPECT_TRUE(log.lines.contains(reason)) << log.lines.join('|').toStdString();
    if (!c.plainHttpAllowed) {
        // With plain http not allowed, the updater's own path is never even requested from the
        // server.
        EXPECT_FALSE(server.requestedPaths().contains(kUpdaterPath)) << "nothing to run is fetched over http";
    }
}

INSTANTIATE_TEST_SUITE_P(Server, SignedUpdater, ::testing::ValuesIn(kSignedCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
