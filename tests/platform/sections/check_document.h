// Writes a result document with one plastic check, for the tests that read it back.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/rtf/rtf_document.h"
#include "platform/sections/plastic_report.h"
#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"

namespace rumo::test {

inline const std::string kCheckTitle1 = "Stab 12 {\\b fett} [@Fussnote@] \\par";
inline const std::string kCheckTitle2 = "Querschnitt IPE 200 x=1.50";
inline constexpr std::array<double, 8> kCheckForces = {120.5, 0, 35.25, 0, 22.75, 0, 0, 0};

// The check of a welded I of IPE 200's plates, fyd 200 N/mm2; `u` receives its utilisation.
inline void write_check_document(const std::filesystem::path& path, double& u) {
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, 1, nullptr), 1);
    const int object = section_object_add(make_welded_i(10, 0.85, 10, 0.85, 20, 0.56));
    TEQEXT_SetCheckParams(30, 150, 90, 1, 1, 1);
    u = -1.0;
    EXPECT_EQ(TEQEXT_Check(object, &u, 200.0, kCheckForces.data(), kCheckTitle1, kCheckTitle2), 1);
    EXPECT_NEAR(u, TEQEXT_CheckValue(object, 200.0, kCheckForces.data()), 1e-12);
    TEQ_PRO_Delete(object);
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
}

}  // namespace rumo::test
