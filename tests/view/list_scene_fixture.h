// A fixture for tests that build display lists and read them back: one headless context of
// kListW x kListH shared by the suite, and a fresh space frame, scene settings, camera, colour and
// symbol lists and the one-to-one projection before each test.
#pragma once

#include <GL/gl.h>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/records.h"
#include "tests/support/temp_dir.h"
#include "tests/view/egl_context.h"
#include "tests/view/gl_feedback.h"
#include "view/camera.h"
#include "view/scene/colours.h"
#include "view/scene/scene_draw.h"
#include "view/scene/scene_settings.h"
#include "view/scene/symbols.h"

namespace rumo::test {

class ListSceneTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ctx_ = new EglContext(kListW, kListH); }
    static void TearDownTestSuite() {
        delete ctx_;
        ctx_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(ctx_->ok()) << ctx_->error();
        host_set_config_dir(dir_ / "config");
        scene_reset_settings();
        g_camera = CameraBlock{};
        g_camera.model_radius = 10;
        model_init(SYS_SPACE_FRAME);
        *scene_header() = default_system_record(SYS_SPACE_FRAME);
        glDeleteLists(1, 2000);
        gl_colours(COL_DEFAULTS);
        gl_symbols(SYM_ALL);
        model_projection();
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    static inline EglContext* ctx_ = nullptr;
    TempDir dir_;
};

}  // namespace rumo::test
