#pragma once

class QString;

// Receiver of the map page's script calls ("setLatLag('127.016667','37.585000')"). The real one is
// TRVMapPage; the telemetry display only needs this.
class TRVMapScriptSink
{
public:
    virtual ~TRVMapScriptSink() = default;

    // Evaluates the script text in the page; the result is not used.
    virtual void evaluateScript(const QString &script) = 0;
};
