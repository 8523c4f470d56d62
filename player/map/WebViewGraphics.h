#pragma once

class QString;

// How web views draw. Qt WebEngine composes through Qt Quick; on OpenGL that pulls the whole
// window into GL composition, which without a GPU (virtual machines, remote desktops) is Mesa's
// software rasteriser and costs more CPU than painting the window with the raster engine.

// True when the renderer is a software one (llvmpipe, softpipe, swrast, ...).
bool isSoftwareRenderer(const QString &renderer);

// True when an OpenGL context can be made and its renderer is a GPU.
bool hasHardwareOpenGL();

// Before the first web view: without hardware OpenGL, Qt Quick (and so the web view) draws with its
// software backend and the window stays raster-composed. A backend the user chose with
// QT_QUICK_BACKEND is kept. Runs its check once per process; later calls do nothing.
void prepareWebViewGraphics();
