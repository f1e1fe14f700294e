// The values a member diagram draws at one result point, per quantity of the result display
// (301 to 365): deformations and internal forces straight from the rows or from the governing
// combination, the deformed axis, steel, aluminium and timber utilisation from the stress
// searches (with the plastic check of rolled profiles), bending and stirrup reinforcement from
// the concrete design. No GL: the drawing is view/member_diagram.h's.
#pragma once

#include <cstdint>

#include "engine/stress_search.h"
#include "store/records.h"

namespace rumo {

// The calls the values are made of; tests replace single ones to see what was asked.
struct MemberValueCalls {
    int (*combi_mode)();
    int (*combi_extreme)(int m, int n, int column, const int* cases, const double* values,
                         double* out, double threshold, int* kled);
    void (*set_timber_class)(int selector);
    using Search = int (*)(int source, int section, const QuerRecord& quer, const MateRecord& mate,
                           int n, const int* cases, const double* forces, StressHit* hits,
                           StressSearchStatus* status);
    Search steel_parts;
    Search timber_rect;
    Search timber_parts;
    double (*plastic)(int object, double fyd, const double* forces);
    int (*bending)(int member, double x, int section, QuerRecord quer, MateRecord mate,
                   const double forces[6], double out[2]);
    int (*bending_parts)(int member, double x, int section, QuerRecord quer, MateRecord mate, int n,
                         const int sets[], const double (*forces)[6], double out[2],
                         int governing[2]);
    int (*shear)(int member, double x, int section, QuerRecord quer, MateRecord mate,
                 const double forces[6], double out[3]);
};
// The engine's, the stress searches' and the section library's own.
const MemberValueCalls& member_value_calls();

// One point as the member walk delivers it.
struct MemberPoint {
    int quantity = 0;
    int source = 0;
    int member = 0;
    double x = 0;
    int rows = 0;
    const int* cases = nullptr;
    const double* values = nullptr;  // six per row
    int section = -1;
    QuerRecord quer;
    MateRecord mate;
    uint8_t dof_active[6] = {1, 1, 1, 1, 1, 1};
    bool detail = false;  // the detail diagram's variant: no extremes, stops at errors
};

// The values to draw and the extremes to record.
struct MemberPointValues {
    int mode = -1;                    // drawing mode of member_diagram.h, -1 draws nothing
    double values[4] = {0, 0, 0, 0};  // first, second, third, angle [deg]
    double label = 0;                 // detail of the deformed system: |v|
    // Candidates for the picture's extremes: at most three values for each of the six columns
    // of the combination's shear loop.
    int extremes = 0;
    double extreme_value[18] = {};
    int extreme_case[18] = {};
};

MemberPointValues member_point_values(const MemberPoint& p,
                                      const MemberValueCalls& calls = member_value_calls());

// The angle of the diagram plane of deformation (true) or force component i.
double member_component_angle(bool deformation, int i);

}  // namespace rumo
