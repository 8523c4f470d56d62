/*
 * Checks the two questions asked about graphics: whether a renderer name means drawing in
 * software, and whether a folder holds a render node the user can open. Plain strings and ordinary
 * files in a temporary folder stand for the driver and its devices, so no GPU is needed.
 */
#include "WebViewGraphics.h"

#include "TestSupport.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

TEST(WebViewGraphics, TellsSoftwareRenderersFromGpus)
{
    // The AMD name contains "LLVM" just as the llvmpipe one does, so that word alone must not
    // decide. An empty name counts as software.
    const struct
    {
        const char *renderer;
        bool software;
    } cases[] = {
        { "llvmpipe (LLVM 15.0.6, 256 bits)", true },
        { "softpipe", true },
        { "Mesa DRI swrast", true },
        { "Software Rasterizer", true },
        { "", true },
        { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false },
        { "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false },
        { "NVIDIA GeForce RTX 3060/PCIe/SSE2", false },
        { "virgl (Intel Iris)", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(isSoftwareRenderer(QString::fromLatin1(c.renderer)), c.software) << c.renderer;
}

TEST(WebViewGraphics, FindsARenderNodeTheUserMayOpen)
{
    QTemporaryDir dri;
    ASSERT_TRUE(dri.isValid());
    EXPECT_FALSE(hasGpuRenderNode(dri.path()));
    EXPECT_FALSE(hasGpuRenderNode(dri.filePath(QStringLiteral("missing"))));
    testsupport::touchFile(dri.path(), QStringLiteral("card0"));
    EXPECT_FALSE(hasGpuRenderNode(dri.path())) << "a display node is no render node";

    testsupport::touchFile(dri.path(), QStringLiteral("renderD128"));
    QFile node(dri.filePath(QStringLiteral("renderD128")));
    // Read permission alone is not enough: the node counts only once it can also be written, as
    // the last check shows.
    ASSERT_TRUE(node.setPermissions(QFileDevice::ReadOwner));
    if (geteuid() != 0) { // root may open it anyway
        EXPECT_FALSE(hasGpuRenderNode(dri.path())) << "a node the user may not open";
    }
    ASSERT_TRUE(node.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_TRUE(hasGpuRenderNode(dri.path()));
}
