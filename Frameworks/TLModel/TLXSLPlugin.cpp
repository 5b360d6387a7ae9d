/*
 * Finds export plug-ins in one folder and runs their XSLT stylesheets on a document held in
 * memory. Lookups go through allPlugins, which scans the folder once and keeps the result, under
 * the registry's lock, until the folder changes or a reload is asked for. transformContents
 * installs process-wide libxml2 and libxslt hooks, runs the stylesheet and puts the hooks back.
 * The hooks find the running transform through currentTransform and record the first denied access
 * there; a recorded refusal makes the transform fail and becomes its error text.
 */
#include "Frameworks/TLModel/TLXSLPlugin.h"

#include "Frameworks/TLModel/TLBookErrors.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/TypeIdentifierRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <climits>
#include <cstdarg>
#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcXSLPlugin, "tandrel.model.xslplugin")

// Saves look plug-ins up off the main thread too.
struct Registry {
    // Guards the fields below and is held during a whole scan. It is not recursive, so nothing
    // called from the scan, such as pluginAtPath, may call a function that takes it.
    std::mutex lock;
    QString folder;
    // Kept apart from the list so that a folder without plug-ins is not scanned again on each
    // lookup.
    bool scanned = false;
    QList<std::shared_ptr<TLXSLPlugin>> plugins;
};

Registry& registry() {
    static Registry r;
    return r;
}

// --- The confined transform. libxslt's loader, error and entity hooks are process-wide: one transform runs at a
// time, and the hooks read what it set here.
struct TransformState {
    QString readableFolder; // canonical, without a trailing slash
    QString refusal;        // the first access the stylesheet was denied
    QString messages;
};
// Points at a local of transformContents while a transform runs and is null otherwise. With null,
// reads are denied and refusals and messages are dropped.
TransformState* currentTransform = nullptr;

// Reduces what the libraries pass to a local path. A file URL gives its path, and text without a
// scheme is taken as a path already. Any other scheme, such as http, gives an empty string, which
// mayRead turns down.
QString pathOfURL(const char* url) {
    if (!url)
        return {};
    const QString text = QString::fromUtf8(url);
    const QUrl parsed(text);
    if (parsed.isLocalFile())
        return parsed.toLocalFile();
    return parsed.scheme().isEmpty() ? text : QString();
}

// Canonical paths are compared, so links and ".." are resolved first and cannot lead out of the
// folder unnoticed. A file that does not exist has no canonical path and is denied as well. The
// added slash matters: without it the folder /x/One would also admit /x/OneMore/a.xsl.
bool mayRead(const char* url) {
    const QString path = pathOfURL(url);
    const QString canonical = path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
    return currentTransform && !canonical.isEmpty() &&
           canonical.startsWith(currentTransform->readableFolder + QLatin1Char('/'));
}

// Only the first refusal is kept, as later ones are often consequences of it.
void refuse(const QString& what) {
    if (currentTransform && currentTransform->refusal.isEmpty())
        currentTransform->refusal = what;
}

// Whether url may be read; the refusal is kept when not.
bool allowRead(const char* url) {
    if (mayRead(url))
        return true;
    refuse(QStringLiteral("The plug-in tried to read \u201c%1\u201d, outside its folder.")
               .arg(QString::fromUtf8(url ? url : "")));
    return false;
}

// libxslt takes 1 as permission and 0 as denial.
int checkFileRead(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* value) {
    return allowRead(value) ? 1 : 0;
}

// Serves both file writes and the creation of directories.
int refuseWrite(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* value) {
    refuse(QStringLiteral("The plug-in tried to write \u201c%1\u201d.").arg(QString::fromUtf8(value ? value : "")));
    return 0;
}

int refuseNetwork(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* value) {
    refuse(QStringLiteral("The plug-in tried to use the network (\u201c%1\u201d).")
               .arg(QString::fromUtf8(value ? value : "")));
    return 0;
}

xsltDocLoaderFunc originalLoader = nullptr;

// Stylesheet imports and document() both load through here: only files inside the plug-in. Entities declared in
// the file are expanded; outside ones are never loaded (confinedEntityLoader).
xmlDocPtr confinedLoader(const xmlChar* uri, xmlDictPtr dict, int options, void* context, xsltLoadType type) {
    if (!allowRead(reinterpret_cast<const char*>(uri)))
        return nullptr;
    // Drops the loading of external DTDs and validation against them and forbids network access;
    // the caller's other parser options stay as they are.
    options = (options & ~(XML_PARSE_DTDLOAD | XML_PARSE_DTDVALID)) | XML_PARSE_NONET;
    return originalLoader(uri, dict, options, context, type);
}

xmlExternalEntityLoader originalEntityLoader = nullptr;

// Every file libxml2 opens comes through here: the plug-in's own files only, nothing over the network.
xmlParserInputPtr confinedEntityLoader(const char* url, const char* id, xmlParserCtxtPtr context) {
    if (!allowRead(url))
        return nullptr;
    return originalEntityLoader(url, id, context);
}

void collectMessage(void*, const char* format, ...) {
    // Bounds the text a talkative stylesheet can pile up. The size is tested before appending and
    // a piece holds at most 1023 bytes, so the total can reach 5119 characters.
    if (!currentTransform || currentTransform->messages.size() > 4096)
        return;
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    currentTransform->messages += QString::fromUtf8(buffer);
}

// Collects the serialised result in memory. overflowed tells a result that is too large from other
// write failures, so the error can name the limit.
struct Sink {
    QByteArray bytes;
    bool overflowed = false;
};

int writeToSink(void* context, const char* buffer, int length) {
    auto* sink = static_cast<Sink*>(context);
    // Tested before appending, so bytes never grows beyond the limit; a result of exactly
    // maxResultSize still fits. Returning -1 tells libxml2 that the write failed.
    if (sink->bytes.size() + length > TLXSLPlugin::maxResultSize) {
        sink->overflowed = true;
        return -1;
    }
    sink->bytes.append(buffer, length);
    return length;
}

// Nothing to release: the sink belongs to transformContents.
int closeSink(void*) {
    return 0;
}

kit::Error transformError(const QString& reason) {
    return TLModelErrors::make(TLModelErrorWriteFailed, QStringLiteral("The export plug-in could not write the document."),
                               reason);
}

} // namespace

void TLXSLPlugin::setPluginsFolder(const QString& folder) {
    Registry& r = registry();
    const std::lock_guard<std::mutex> guard(r.lock);
    // Setting the same folder again keeps the cached list; reloadPlugins is the way to pick up
    // changes on disk.
    if (r.folder == folder)
        return;
    r.folder = folder;
    r.scanned = false;
    r.plugins.clear();
}

QString TLXSLPlugin::pluginsFolder() {
    Registry& r = registry();
    const std::lock_guard<std::mutex> guard(r.lock);
    return r.folder;
}

void TLXSLPlugin::reloadPlugins() {
    Registry& r = registry();
    const std::lock_guard<std::mutex> guard(r.lock);
    r.scanned = false;
    // Plug-ins already handed out stay alive through their shared pointers; the next allPlugins
    // call creates new objects.
    r.plugins.clear();
}

// Gives null, with a log entry, when the bundle cannot be opened. Other gaps do not stop it: a
// plug-in with an empty stylesheet path is still returned, and transformContents reports the
// problem when it is used.
std::shared_ptr<TLXSLPlugin> TLXSLPlugin::pluginAtPath(const QString& path) {
    kit::Error error;
    auto bundle = kit::Bundle::bundleWithPath(path, &error);
    if (!bundle) {
        qCWarning(lcXSLPlugin).noquote() << "skipping plug-in" << path << error.localizedDescription();
        return nullptr;
    }
    auto plugin = std::make_shared<TLXSLPlugin>();
    plugin->m_path = path;
    const QVariantMap& info = bundle->infoDictionary();
    plugin->m_identifier = bundle->bundleIdentifier();
    // Without a bundle identifier the folder's name stands in: Report.tlxsl is known as "Report".
    if (plugin->m_identifier.isEmpty())
        plugin->m_identifier = kit::Paths::deletingPathExtension(kit::Paths::lastPathComponent(path));
    plugin->m_displayName = bundle->name();
    plugin->m_resultFormat = info.value(QStringLiteral("TLXSLResultFormat")).toString();
    const QString stylesheet = info.value(QStringLiteral("TLXSLStylesheet")).toString();
    plugin->m_stylesheet = bundle->pathForResource(stylesheet.isEmpty() ? QStringLiteral("Transform.xsl") : stylesheet);
    for (const QVariant& value : info.value(QStringLiteral("TLXSLHelp")).toList()) {
        const QVariantMap entry = value.toMap();
        const QString title = entry.value(QStringLiteral("title")).toString();
        // Only pages inside the plug-in: the bundle refuses names that climb out of it.
        const QUrl url = bundle->urlForResource(entry.value(QStringLiteral("page")).toString());
        // A help entry needs both a title and a page; incomplete ones are left out without a
        // message.
        if (title.isEmpty() || url.isEmpty())
            continue;
        plugin->m_help.append({{QStringLiteral("title"), title}, {QStringLiteral("url"), url}});
    }
    return plugin;
}

QList<std::shared_ptr<TLXSLPlugin>> TLXSLPlugin::allPlugins() {
    Registry& r = registry();
    const std::lock_guard<std::mutex> guard(r.lock);
    if (!r.scanned) {
        // Set before the scan, so a missing or empty folder also counts as scanned until the next
        // reload.
        r.scanned = true;
        if (!r.folder.isEmpty()) {
            // Only folders are considered. Sorting by name fixes the order of the list, which
            // decides between plug-ins that share an identifier or a result format.
            const QStringList names = QDir(r.folder).entryList({QStringLiteral("*.tlxsl")}, QDir::Dirs, QDir::Name);
            for (const QString& name : names) {
                if (auto plugin = pluginAtPath(kit::Paths::appendingPathComponent(r.folder, name)))
                    r.plugins.append(plugin);
            }
        }
    }
    // Returned by value, so callers go through the list after the lock is released, even if
    // another thread reloads meanwhile.
    return r.plugins;
}

std::shared_ptr<TLXSLPlugin> TLXSLPlugin::pluginWithIdentifier(const QString& identifier) {
    for (const auto& plugin : allPlugins()) {
        if (plugin->identifier() == identifier)
            return plugin;
    }
    return nullptr;
}

QString TLXSLPlugin::fileExtension() const {
    return kit::TypeIdentifierRegistry::shared().preferredFilenameExtension(m_resultFormat);
}

std::shared_ptr<TLXSLPlugin> TLXSLPlugin::exportPluginForResultFormat(const QString& type) {
    // The first plug-in in name order wins. One without a result format is passed over, as it
    // would otherwise match an empty type.
    for (const auto& plugin : allPlugins()) {
        if (!plugin->resultFormat().isEmpty() && plugin->resultFormat() == type)
            return plugin;
    }
    return nullptr;
}

QList<QVariantMap> TLXSLPlugin::helpMenuEntries() {
    QList<QVariantMap> entries;
    for (const auto& plugin : allPlugins())
        entries.append(plugin->helpEntries());
    return entries;
}

QString TLXSLPlugin::stylesheetPath() const {
    return m_stylesheet;
}

// Each stage runs only if the one before succeeded, and the clean-up at the end is reached either
// way. The result is judged by transformed alone; the other state serves to explain a failure.
QByteArray TLXSLPlugin::transformContents(const QByteArray& contents, kit::Error* error) const {
    // The hooks, the saved loaders and currentTransform are shared by the whole process, so a
    // second transform waits here until the first has put them back.
    static std::mutex oneAtATime;
    const std::lock_guard<std::mutex> lock(oneAtATime);
    // Canonical because mayRead compares it with canonical paths. It is empty when the plug-in's
    // folder no longer exists. This exit comes before any hook is set, so it has nothing to
    // restore.
    const QString folder = QFileInfo(m_path).canonicalFilePath();
    if (m_stylesheet.isEmpty() || folder.isEmpty()) {
        kit::Error::assign(error, transformError(QStringLiteral("The plug-in \u201c%1\u201d has no stylesheet.")
                                                     .arg(m_displayName.isEmpty() ? m_identifier : m_displayName)));
        return {};
    }

    TransformState state;
    state.readableFolder = folder;
    currentTransform = &state;
    // Must be read before the hook is installed, or confinedLoader would end up calling itself.
    if (!originalLoader)
        originalLoader = xsltDocDefaultLoader;
    xsltSetLoaderFunc(confinedLoader);
    // Fetched anew for each run, so a loader the program has set in the meantime is the one used
    // and restored.
    originalEntityLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(confinedEntityLoader);
    // The two libraries report errors separately, so both are sent to the same collector.
    xmlSetGenericErrorFunc(nullptr, collectMessage);
    xsltSetGenericErrorFunc(nullptr, collectMessage);
    xsltSecurityPrefsPtr security = xsltNewSecurityPrefs();
    xsltSetSecurityPrefs(security, XSLT_SECPREF_READ_FILE, checkFileRead);
    xsltSetSecurityPrefs(security, XSLT_SECPREF_WRITE_FILE, refuseWrite);
    xsltSetSecurityPrefs(security, XSLT_SECPREF_CREATE_DIRECTORY, refuseWrite);
    xsltSetSecurityPrefs(security, XSLT_SECPREF_READ_NETWORK, refuseNetwork);
    xsltSetSecurityPrefs(security, XSLT_SECPREF_WRITE_NETWORK, refuseNetwork);
    // Imports are checked by the default preferences while the stylesheet is compiled.
    xsltSecurityPrefsPtr previousDefault = xsltGetDefaultSecurityPrefs();
    xsltSetDefaultSecurityPrefs(security);

    Sink sink;
    bool transformed = false;
    const QByteArray stylesheetPath = QFile::encodeName(m_stylesheet);
    xmlDocPtr stylesheetDocument =
        xmlReadFile(stylesheetPath.constData(), nullptr, XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOCDATA);
    // On success the stylesheet takes over the document, and xsltFreeStylesheet later frees both.
    // On failure the document is still ours, which is why it is freed just below.
    xsltStylesheetPtr stylesheet =
        stylesheetDocument && state.refusal.isEmpty() ? xsltParseStylesheetDoc(stylesheetDocument) : nullptr;
    if (!stylesheet && stylesheetDocument)
        xmlFreeDoc(stylesheetDocument);
    // The book's own XML: large and deep documents are expected.
    xmlDocPtr input = stylesheet && state.refusal.isEmpty()
                          ? xmlReadMemory(contents.constData(), int(std::min<qsizetype>(contents.size(), INT_MAX)),
                                          "contents.xml", "UTF-8", XML_PARSE_NONET | XML_PARSE_HUGE)
                          : nullptr;
    if (input) {
        xsltTransformContextPtr context = xsltNewTransformContext(stylesheet, input);
        if (context) {
            xsltSetCtxtSecurityPrefs(security, context);
            xmlDocPtr result = xsltApplyStylesheetUser(stylesheet, input, nullptr, nullptr, nullptr, context);
            // A result tree alone does not prove success: a stylesheet that ends itself with a
            // terminating message can leave a partial one, which the state check catches. A
            // refused document() call need not stop the run, so the refusal is checked as well.
            if (result && context->state == XSLT_STATE_OK && state.refusal.isEmpty()) {
                xmlOutputBufferPtr output = xmlOutputBufferCreateIO(writeToSink, closeSink, &sink, nullptr);
                transformed = output && xsltSaveResultTo(output, result, stylesheet) >= 0 && !sink.overflowed;
                if (output)
                    xmlOutputBufferClose(output);
                // Closing the buffer flushes what is left in it, so the limit may be passed only
                // then; hence the second look at overflowed.
                transformed = transformed && !sink.overflowed;
            }
            if (result)
                xmlFreeDoc(result);
            // The context refers to the input and the stylesheet, so it is freed before them.
            xsltFreeTransformContext(context);
        }
        xmlFreeDoc(input);
    }
    if (stylesheet)
        xsltFreeStylesheet(stylesheet);

    // The previous default goes back before our preferences are freed; otherwise libxslt would
    // keep a pointer to freed memory.
    xsltSetDefaultSecurityPrefs(previousDefault);
    xsltFreeSecurityPrefs(security);
    xsltSetGenericErrorFunc(nullptr, nullptr);
    xmlSetGenericErrorFunc(nullptr, nullptr);
    xmlSetExternalEntityLoader(originalEntityLoader);
    // Null makes libxslt return to its built-in loader.
    xsltSetLoaderFunc(nullptr);
    // state is a local, so the pointer must be cleared before this method returns.
    currentTransform = nullptr;

    // An empty result is returned as empty but not null, which sets it apart from the null array
    // of a failure.
    if (transformed)
        return sink.bytes.isNull() ? QByteArray("") : sink.bytes;
    // The most telling reason wins: a denied access first, then the size limit, then the
    // libraries' own messages, and a general sentence if there is nothing else.
    QString reason = state.refusal;
    if (reason.isEmpty() && sink.overflowed)
        reason = QStringLiteral("The result is larger than %1 bytes.").arg(maxResultSize);
    if (reason.isEmpty())
        reason = state.messages.trimmed();
    if (reason.isEmpty())
        reason = QStringLiteral("The stylesheet could not be run.");
    kit::Error::assign(error, transformError(reason));
    return {};
}
