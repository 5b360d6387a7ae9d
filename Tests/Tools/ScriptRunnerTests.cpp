// tandrel-script as a shell runs it, against a serving instance in a private runtime folder: what it sends, what it
// prints and how it exits; and --launch starting the program when none runs.
#include "Platform/Foundation/Error.h"
#include "Platform/Kit/SingleInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/socket.h>

namespace {

// Runs this thread's event loop until the condition holds or the time is up. The condition is
// asked once more at the end, so one that came true during the last pass still counts.
bool spinUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// A status of -1 stands for a tool that crashed or had to be killed; no case in these tests
// expects it.
struct ToolRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the tool while this thread's loop keeps serving.
ToolRun runTool(const QStringList& arguments, const QByteArray& input = {},
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(), int waitMs = 20000) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TANDREL_SCRIPT_PATH), arguments);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(process.waitForStarted(5000));
    process.write(input);
    // Without the end of input, a tool told to read its command from "-" would go on waiting for
    // more.
    process.closeWriteChannel();
    // The server lives in this same thread. Blocking in waitForFinished() here would keep it from
    // answering, and the tool would wait for a reply that could not come.
    EXPECT_TRUE(spinUntil([&] { return process.state() == QProcess::NotRunning; }, waitMs));
    if (process.state() != QProcess::NotRunning) {
        // Killing makes the exit status a crash, which the return below turns into -1. The output
        // gathered until then is still returned for the failure message.
        process.kill();
        process.waitForFinished(2000);
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// The program's identity as the tool looks for it, in a runtime folder of the test's own.
class ScriptRunnerTest : public ::testing::Test {
protected:
    // The runtime folder and the application name are set before the server is made, so that it
    // listens in the private folder. runTool() copies the environment afresh on each call, so the
    // tool inherits the same folder and finds this server.
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        savedName = QCoreApplication::applicationName();
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        QCoreApplication::setApplicationName(QStringLiteral("Tandrel"));
        server = std::make_unique<kit::SingleInstance>(QStringLiteral("org.tandrel.Tandrel"));
        // Plays the program's part: the action name picks the outcome. Requests without an action,
        // such as describe, javascript and most commands, fall through to the last branch, which
        // sends the request back as its own result. That lets a test read from the tool's output
        // what the tool sent.
        server->setAutomationHandler([this](const QJsonObject& request, const kit::SingleInstance::Peer&,
                                            const kit::SingleInstance::AutomationReply& reply) {
            received.append(request);
            const QString action = request.value("action").toString();
            if (action == "Fail")
                reply({{"error", QJsonObject{{"domain", "TLModel.TLAppIntentError"}, {"code", 2},
                                             {"message", "The row belongs to another document."}}}});
            else if (action == "Refuse")
                reply({{"error", QJsonObject{{"domain", kit::FoundationErrorDomain}, {"code", 3072},
                                             {"message", "Tandrel does not allow other programs to control it."}}}});
            else if (action == "Slow")
                slow.append(reply); // answered never
            else if (request.value("command").toString() == "frobnicate")
                reply({{"error", QJsonObject{{"number", 10}, {"message", "Unknown command \"frobnicate\"."}}}});
            else if (action == "Text")
                reply({{"result", "plain"}});
            else
                reply({{"result", request}});
        });
        ASSERT_TRUE(server->listen());
    }
    // The server goes first, while the folder and the name it was set up with are still in force.
    void TearDown() override {
        server.reset();
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        QCoreApplication::setApplicationName(savedName);
    }

    QTemporaryDir runtime;
    QByteArray savedRuntime;
    QString savedName;
    std::unique_ptr<kit::SingleInstance> server;
    QList<QJsonObject> received;
    // Replies kept here are not called, which leaves the tool to run into its own --timeout.
    QList<kit::SingleInstance::AutomationReply> slow;
};

TEST_F(ScriptRunnerTest, EachOutcomeHasItsExitStatusAndOutput) {
    QTemporaryDir files;
    QFile script(files.filePath("rename.js"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("6 * 7\n");
    script.close();
    // The exit statuses expected here are 0 for a result, 1 for an error reported by the program,
    // 3 for a refusal, 4 for a timeout and 64 for a command line the tool cannot use; 2, for no
    // program serving, is checked at the end of the test. A refusal differs from a plain failure
    // only in the error it carries: "Fail" and "Refuse" both reply with an error object, but the
    // domain and code of the second lead to 3.
    const struct {
        const char* what;
        QStringList arguments;
        QByteArray input;
        int status;
        QByteArray errorLine; // the start of standard error; empty: none
    } cases[] = {
        {"describe", {"describe"}, {}, 0, {}},
        {"an action with parameters", {"action", "Echo", "count=3", "flag=true", "topic=Alpha beta", "empty=",
                                       R"(row={"$entity": {"kind": "Row", "document": "d", "id": "7"}})"},
         {}, 0, {}},
        {"a command from standard input", {"command", "-"}, R"({"command": "get", "direct": 1})", 0, {}},
        {"a script file", {"javascript", files.filePath("rename.js")}, {}, 0, {}},
        {"a scalar result", {"action", "Text"}, {}, 0, {}},
        {"a failing action", {"action", "Fail"}, {}, 1, "error 2: The row belongs to another document.\n"},
        {"a failing command", {"command", "-"}, R"({"command": "frobnicate"})", 1,
         "error 10: Unknown command \"frobnicate\".\n"},
        {"refused", {"action", "Refuse"}, {}, 3, "error 3072: Tandrel does not allow"},
        {"timed out", {"--timeout", "0.5", "action", "Slow"}, {}, 4, "error 2: "},
        {"no verb", {}, {}, 64, "usage: "},
        {"an unknown verb", {"frobnicate"}, {}, 64, "tandrel-script: unknown verb"},
        {"an action without a name", {"action"}, {}, 64, "usage: "},
        {"a parameter without a name", {"action", "Echo", "=3"}, {}, 64, "tandrel-script: a parameter"},
        {"a command that is not JSON", {"command", "-"}, "{nope", 64, "tandrel-script: the command is not valid JSON"},
        {"a missing file", {"javascript", files.filePath("missing.js")}, {}, 64, "tandrel-script: can't read"},
        {"a bad timeout", {"--timeout", "soon", "describe"}, {}, 64, "tandrel-script: --timeout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        received.clear();
        const ToolRun run = runTool(c.arguments, c.input);
        EXPECT_EQ(run.status, c.status) << run.err.constData();
        // Every output starts with an empty prefix, so startsWith() would accept anything here; no
        // expected line has to mean no output at all.
        if (c.errorLine.isEmpty())
            EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
        else
            EXPECT_TRUE(run.err.startsWith(c.errorLine)) << run.err.constData();
        // A caller that reads standard output as JSON must not find error text in it, so failures
        // write to standard error alone.
        if (c.status != 0)
            EXPECT_TRUE(run.out.isEmpty()) << run.out.constData();
    }

    // What went and what came back, as JSON.
    received.clear();
    // A value that parses as JSON is sent as that type and anything else as text: count=3 becomes
    // a number, "Alpha beta" stays a string and an empty value becomes "". Quoting forces text, so
    // "42" in quotes arrives as a string and not as a number.
    ToolRun run = runTool({"action", "Echo", "count=3", "flag=true", "topic=Alpha beta", "empty=", "quoted=\"42\"",
                       R"(row={"$entity": {"kind": "Row", "document": "d", "id": "7"}})"});
    ASSERT_EQ(run.status, 0);
    const QJsonObject echoed = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(echoed.value("kind").toString(), "action");
    EXPECT_EQ(echoed.value("action").toString(), "Echo");
    EXPECT_EQ(echoed.value("parameters").toObject(),
              QJsonDocument::fromJson(R"({"count": 3, "flag": true, "topic": "Alpha beta", "empty": "",
                                          "quoted": "42",
                                          "row": {"$entity": {"kind": "Row", "document": "d", "id": "7"}}})")
                  .object());
    // The script's text travels in the request, with its final newline, and the name is that of
    // the file without its folder.
    run = runTool({"javascript", files.filePath("rename.js")});
    const QJsonObject sent = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(sent.value("kind").toString(), "javascript");
    EXPECT_EQ(sent.value("source").toString(), "6 * 7\n");
    EXPECT_EQ(sent.value("name").toString(), "rename.js");
    // A result that is not an object is still printed as JSON, so the string keeps its quotes.
    EXPECT_EQ(runTool({"action", "Text"}).out, "\"plain\"\n");
    // The token comes from the tool's environment and not from its arguments, and the tool passes
    // it on in the request.
    QProcessEnvironment withToken = QProcessEnvironment::systemEnvironment();
    withToken.insert("XDG_ACTIVATION_TOKEN", "token-1");
    run = runTool({"describe"}, {}, withToken);
    EXPECT_EQ(QJsonDocument::fromJson(run.out).object().value("activationToken").toString(), "token-1");

    // Nobody serving.
    server.reset();
    run = runTool({"describe"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.startsWith("error 1: ")) << run.err.constData();
}

// With no program running, --launch starts the one of the build tree (in a private home that allows automation) and
// sends the request once its socket answers.
TEST_F(ScriptRunnerTest, LaunchStartsTheProgramWhenNoneRuns) {
    // The fixture's server has to go first: while it listens, the tool would find it and have no
    // reason to launch anything.
    server.reset();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QDir(home.path()).mkpath("config/Tandrel");
    // The file has to be closed before the tool starts, so that the launched program reads the
    // whole setting. If it refused automation, the tool would end with 3 and not 0.
    QFile settings(home.filePath("config/Tandrel/Tandrel.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\nTLAllowAutomationFromOtherPrograms=true\n");
    settings.close();
    // The copy is taken after SetUp, so it already holds the private XDG_RUNTIME_DIR, which the
    // tool, the launched program and this test have to share to meet at one socket.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");

    // The longer wait covers the start of the whole program as well as the request.
    const ToolRun run = runTool({"--launch", "describe"}, {}, environment, 30000);
    // Ends the program it started, found by the credentials of its socket.
    kit::SingleInstance launched(QStringLiteral("org.tandrel.Tandrel"));
    QLocalSocket socket;
    // The SingleInstance made above never listens; it only supplies the path of the socket.
    socket.connectToServer(launched.socketPath());
    if (socket.waitForConnected(2000)) {
        struct ucred credentials {};
        socklen_t length = sizeof(credentials);
        // On a connected local socket SO_PEERCRED names the process at the other end. The check
        // for a positive pid matters because kill() takes 0 and negative numbers as groups of
        // processes, the test's own among them.
        if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
            credentials.pid > 0)
            ::kill(credentials.pid, SIGKILL);
    }
    // Checked only after the launched program has been ended, since a failing ASSERT returns at
    // once and would leave it running.
    ASSERT_EQ(run.status, 0) << run.err.constData();
    const QJsonObject listing = QJsonDocument::fromJson(run.out).object();
    EXPECT_FALSE(listing.value("commands").toArray().isEmpty());
    EXPECT_FALSE(listing.value("actions").toArray().isEmpty());
}

} // namespace
