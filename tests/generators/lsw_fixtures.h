// What the noise-wall tests share: the material database of the suite's common folder open for
// one test, the materials of the four parts and readers of the generated records.
#pragma once

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "generators/lsw_common.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/material_db.h"
#include "store/record_store.h"
#include "tests/support/temp_dir.h"

namespace rumo {

inline const std::array<std::string, LSW_PARTS> kLswMaterials = {"EN AW-6060 T6", "C30/37", "S235",
                                                                 "S235"};

class LswMaterialDatabase {
  public:
    LswMaterialDatabase() {
        host_set_config_dir(dir_ / "config");
        RTFX_InitHost();
        host_set_suite_value("common", RUMO_RESOURCES_DIR);
        matdb_open(1);
    }
    ~LswMaterialDatabase() {
        matdb_open(0);
        host_set_config_dir(dir_ / "gone");
    }
    LswMaterialDatabase(const LswMaterialDatabase&) = delete;
    LswMaterialDatabase& operator=(const LswMaterialDatabase&) = delete;

  private:
    test::TempDir dir_;
};

inline KnotRecord lsw_node(int nr) {
    KnotRecord k;
    EXPECT_EQ(dbm_get(CHAP_KNOT, nr, &k), nr) << "node " << nr;
    return k;
}

inline StabRecord lsw_member(int nr) {
    StabRecord m;
    EXPECT_EQ(dbm_get(CHAP_STAB, nr, &m), nr) << "member " << nr;
    return m;
}

}  // namespace rumo
