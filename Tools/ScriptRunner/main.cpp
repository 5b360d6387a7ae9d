// tandrel-script: runs a script command, an action or a JavaScript script in the running program, or lists what it
// offers, and prints the result as JSON (docs/automation.md).

#include "Platform/Foundation/Error.h"
#include "Platform/Kit/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

namespace {

// The program's identity: its socket is named after its bundle identifier, in its application's runtime folder.
const QString applicationName = QStringLiteral("Tandrel");
const QString bundleIdentifier = QStringLiteral("org.tandrel.Tandrel");

// The process's exit statuses, for calling scripts to test. Usage also covers an input file that
// can't be read or is too large, while --help ends with Done.
enum ExitStatus { Done = 0, Failed = 1, NotRunning = 2, Refused = 3, TimedOut = 4, Usage = 64 };

const char* usageText =
    "usage: tandrel-script [--timeout SECONDS] [--launch] command FILE|-\n"
    "       tandrel-script [--timeout SECONDS] [--launch] action NAME [PARAMETER=VALUE ...]\n"
    "       tandrel-script [--timeout SECONDS] [--launch] javascript FILE|-\n"
    "       tandrel-script [--timeout SECONDS] [--launch] describe\n";

// Returns the exit status so that main can report and leave in one statement. Without a problem
// text, just the usage lines are printed.
int usage(const QString& problem = {}) {
    if (!problem.isEmpty())
        std::fprintf(stderr, "tandrel-script: %s\n", problem.toLocal8Bit().constData());
    std::fputs(usageText, stderr);
    return Usage;
}

// Hands the status back unchanged, which keeps the printed number and the exit status independent
// of each other.
int printError(const QString& number, const QString& message, int status) {
    std::fprintf(stderr, "error %s: %s\n", number.toLocal8Bit().constData(), message.toLocal8Bit().constData());
    return status;
}

// Reads the file, or standard input for "-". On false, problem holds the text for the user; on
// true it is left untouched.
bool readInput(const QString& argument, QByteArray* contents, QString* problem) {
    QFile file;
    bool opened = argument == QStringLiteral("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                  : (file.setFileName(argument), file.open(QIODevice::ReadOnly));
    if (!opened) {
        *problem = QStringLiteral("can't read %1: %2").arg(argument, file.errorString());
        return false;
    }
    *contents = file.read(kit::SingleInstance::MaximumRequestSize + 1);
    // The read asked for one byte more than the limit, so an oversized input is noticed without
    // loading all of it, and one of exactly the limit still passes.
    if (contents->size() > kit::SingleInstance::MaximumRequestSize) {
        *problem = QStringLiteral("%1 is larger than 1 MiB").arg(argument);
        return false;
    }
    return true;
}

// A value that reads as JSON is JSON; anything else is text.
QJsonValue parameterValue(const QString& text) {
    QJsonParseError error{};
    // The brackets let a bare value parse as an array of one. 5 becomes [5] and yields a number;
    // hello becomes [hello], fails to parse and stays text; 1,2 parses to two elements, so the
    // size check keeps it as text too. Empty text gives an empty array and stays an empty string.
    const QJsonDocument document = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
    if (error.error == QJsonParseError::NoError && document.array().size() == 1)
        return document.array().first();
    return text;
}

// Looks beside this tool first, then in the build tree, then on PATH, so a tool from a build
// starts the program of the same build rather than an installed one. The result is empty when none
// of them has it.
QString programToLaunch() {
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tandrel"));
    if (QFileInfo(beside).isExecutable())
        return beside;
    // A program of the build tree: the build folder is the nearest one above holding CMakeCache.txt.
    for (QDir folder(QCoreApplication::applicationDirPath()); !folder.isRoot();) {
        // From /src/build/Tools/ScriptRunner the walk climbs to /src/build and tries
        // /src/build/App/tandrel. The first folder with a cache file ends the climb even when the
        // program has not been built there, and the search goes on to PATH.
        if (folder.exists(QStringLiteral("CMakeCache.txt"))) {
            const QString built = folder.filePath(QStringLiteral("App/tandrel"));
            if (QFileInfo(built).isExecutable())
                return built;
            break;
        }
        if (!folder.cdUp())
            break;
    }
    return QStandardPaths::findExecutable(QStringLiteral("tandrel"));
}

// Tells a live server from a socket file that is merely present: the file must exist and a
// connection must succeed within 500 ms. The probe sends nothing and is dropped at once.
bool serverAnswers(const kit::SingleInstance& instance) {
    const QString path = instance.socketPath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool connected = probe.waitForConnected(500);
    probe.abort();
    return connected;
}

// Starts the program and waits up to 10 s for its socket.
bool launch(const kit::SingleInstance& instance) {
    const QString program = programToLaunch();
    if (program.isEmpty())
        return false;
    QProcess process;
    process.setProgram(program);
    // The program outlives this tool, and its output must not mix with the JSON result or the
    // error lines printed here.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Success here means just that the process was started; it may not be listening yet, hence the
    // polling below.
    if (!process.startDetached())
        return false;
    const QDeadlineTimer deadline(10000);
    // The deadline is checked between probes, so the wait can run slightly past 10 s. Giving up
    // does not stop the program that was started.
    while (!deadline.hasExpired()) {
        if (serverAnswers(instance))
            return true;
        QThread::msleep(100);
    }
    return false;
}

// A JSON document holds an object or an array, so a plain value is wrapped in an array and the
// brackets are cut off again: 42 is written as [42], and mid(1) and chopped(1) leave 42. A string
// keeps its quotes and escapes.
void printResult(const QJsonValue& result) {
    QByteArray text;
    if (result.isObject())
        text = QJsonDocument(result.toObject()).toJson(QJsonDocument::Indented);
    else if (result.isArray())
        text = QJsonDocument(result.toArray()).toJson(QJsonDocument::Indented);
    else
        text = QJsonDocument(QJsonArray{result}).toJson(QJsonDocument::Compact).mid(1).chopped(1) + "\n";
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
}

} // namespace

// Works in stages: options, then a verb that fills the request, then an optional launch, then one
// request and its reply. The arguments and input files are checked before the program is started
// or contacted, so a usage error has no effect on it.
int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    // Set before the SingleInstance is made, since the socket is looked for in the application's
    // runtime folder.
    QCoreApplication::setApplicationName(applicationName);
    QStringList arguments = QCoreApplication::arguments().mid(1);

    double timeout = 120;
    bool launchWhenNotRunning = false;
    // Options are taken up to the first argument without "--", so they must come before the verb;
    // what follows the verb belongs to it.
    while (!arguments.isEmpty() && arguments.first().startsWith(QStringLiteral("--"))) {
        const QString option = arguments.takeFirst();
        if (option == QStringLiteral("--help")) {
            std::fputs(usageText, stdout);
            return Done;
        }
        if (option == QStringLiteral("--launch")) {
            launchWhenNotRunning = true;
        } else if (option == QStringLiteral("--timeout")) {
            bool valid = false;
            // With no value after the option, valid stays false and the check below rejects it.
            // Fractions are accepted: 1.5 becomes 1500 ms when the request is sent.
            timeout = arguments.isEmpty() ? 0 : arguments.takeFirst().toDouble(&valid);
            if (!valid || timeout <= 0)
                return usage(QStringLiteral("--timeout takes a number of seconds"));
        } else {
            return usage(QStringLiteral("unknown option %1").arg(option));
        }
    }
    if (arguments.isEmpty())
        return usage();

    const QString verb = arguments.takeFirst();
    QJsonObject request;
    QString problem;
    if (verb == QStringLiteral("command")) {
        if (arguments.size() != 1)
            return usage();
        QByteArray contents;
        if (!readInput(arguments.first(), &contents, &problem))
            return usage(problem);
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(contents, &error);
        // This catches both text that fails to parse and valid JSON of another kind, such as an
        // array; the parse error decides which message is shown.
        if (!document.isObject())
            return usage(error.error != QJsonParseError::NoError
                             ? QStringLiteral("the command is not valid JSON: %1").arg(error.errorString())
                             : QStringLiteral("the command must be a JSON object"));
        request = document.object();
        // Inserted after the file's own members, so it replaces a "kind" the file may contain.
        request.insert(QStringLiteral("kind"), QStringLiteral("command"));
    } else if (verb == QStringLiteral("action")) {
        if (arguments.isEmpty())
            return usage();
        request.insert(QStringLiteral("kind"), QStringLiteral("action"));
        request.insert(QStringLiteral("action"), arguments.takeFirst());
        QJsonObject parameters;
        for (const QString& argument : arguments) {
            const qsizetype equals = argument.indexOf(u'=');
            // Rejects both a missing "=" (-1) and an empty name (0). The first "=" splits the
            // argument, so a=b=c sets a to b=c; a repeated name keeps its last value.
            if (equals <= 0)
                return usage(QStringLiteral("a parameter is NAME=VALUE: %1").arg(argument));
            parameters.insert(argument.left(equals), parameterValue(argument.mid(equals + 1)));
        }
        // Sent even when no parameters were given, as an empty object.
        request.insert(QStringLiteral("parameters"), parameters);
    } else if (verb == QStringLiteral("javascript")) {
        if (arguments.size() != 1)
            return usage();
        QByteArray contents;
        if (!readInput(arguments.first(), &contents, &problem))
            return usage(problem);
        request.insert(QStringLiteral("kind"), QStringLiteral("javascript"));
        request.insert(QStringLiteral("source"), QString::fromUtf8(contents));
        // A file is named by its last path component: scripts/tidy.js is sent as tidy.js.
        request.insert(QStringLiteral("name"), arguments.first() == QStringLiteral("-")
                                                   ? QStringLiteral("standard input")
                                                   : QFileInfo(arguments.first()).fileName());
    } else if (verb == QStringLiteral("describe")) {
        if (!arguments.isEmpty())
            return usage();
        request.insert(QStringLiteral("kind"), QStringLiteral("describe"));
    } else {
        return usage(QStringLiteral("unknown verb %1").arg(verb));
    }
    // Lets an action that brings the program to the front do so on Wayland.
    const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    if (!token.isEmpty())
        request.insert(QStringLiteral("activationToken"), token);

    kit::SingleInstance instance(bundleIdentifier);
    // The checks run left to right, so nothing is started unless --launch was given and no server
    // answers. Without --launch, a missing server shows up as NoServer from sendRequest and ends
    // with the same NotRunning status.
    if (launchWhenNotRunning && !serverAnswers(instance) && !launch(instance))
        return printError(QStringLiteral("2"), QStringLiteral("Tandrel could not be started."), NotRunning);

    kit::Error error;
    // The timeout applies to this request; the wait inside launch has its own limit and is not
    // counted against it.
    const QJsonObject reply = instance.sendRequest(request, int(timeout * 1000), &error);
    // An error here means the exchange itself failed. A failure reported by the program arrives in
    // the reply instead and is handled further down.
    if (!error.isNull()) {
        const int status = error.code() == kit::SingleInstance::NoServer  ? NotRunning
                           : error.code() == kit::SingleInstance::TimedOut ? TimedOut
                                                                           : Failed;
        return printError(QString::number(error.code()), error.localizedDescription(), status);
    }
    if (reply.contains(QStringLiteral("error"))) {
        const QJsonObject failure = reply.value(QStringLiteral("error")).toObject();
        const QString message = failure.value(QStringLiteral("message")).toString();
        // A failure with a "number" is printed with it and ends as Failed; its domain and code are
        // not looked at.
        if (failure.contains(QStringLiteral("number")))
            return printError(QString::number(failure.value(QStringLiteral("number")).toInteger()), message, Failed);
        const qint64 code = failure.value(QStringLiteral("code")).toInteger();
        // Both domain and code must match, because a code has meaning only within its domain. The
        // match gives a cancelled request its own exit status, apart from other failures.
        const bool refused = failure.value(QStringLiteral("domain")).toString() == kit::FoundationErrorDomain &&
                             code == kit::ErrorCode::UserCancelled;
        return printError(QString::number(code), message, refused ? Refused : Failed);
    }
    printResult(reply.value(QStringLiteral("result")));
    return Done;
}
