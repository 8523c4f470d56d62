#pragma once

class QString;

// How web views draw. Qt WebEngine composes through Qt Quick; on OpenGL that pulls the whole
// window into GL composition, which without a GPU (virtual machines, remote desktops) is Mesa's
// software rasteriser and costs more CPU than painting the window with the raster engine.

// True when the renderer is a software one (llvmpipe, softpipe, swrast, ...).
bool isSoftwareRenderer(const QString &renderer);

// True when the folder (normally /dev/dri) holds a GPU render node this user may open.
bool hasGpuRenderNode(const QString &driFolder);

// Before QApplication: on a machine without a GPU render node, OpenGL could only be Mesa's
// software rasteriser, and merely loading it (LLVM included) costs about 150 ms of start-up for
// the context Qt WebEngine shares. Then the window system gets no OpenGL and Qt Quick draws in
// software; what the user sees is the same. Choices the user made in the environment are kept.
// Returns true when it turned OpenGL off; call endGraphicsEnvironment() once QApplication exists.
bool prepareGraphicsBeforeApplication();
// Takes the setting back out of the environment, so programs we start do not inherit it.
void endGraphicsEnvironment();

// True when an OpenGL context can be made and its renderer is a GPU.
bool hasHardwareOpenGL();

// Before the first web view: without hardware OpenGL, Qt Quick (and so the web view) draws with its
// software backend and the window stays raster-composed. A backend the user chose with
// QT_QUICK_BACKEND is kept. Runs its check once per process; later calls do nothing.
void prepareWebViewGraphics();
