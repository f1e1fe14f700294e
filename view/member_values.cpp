// Point values of the member diagrams; see member_values.h.
#include "view/member_values.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/combinations.h"
#include "engine/concrete_design.h"
#include "platform/sections/plastic_check.h"

namespace rumo {
namespace {

// Turns the result rows of one member point into up to four numbers to draw and a list of
// candidates for the extremes. run() picks one handler by the quantity number, and the handler
// fills the shared result r_. Engine calls go through the table c_, so a replaced entry changes
// what a handler asks without touching its logic. Stress searches write into hits_, and the hit
// they return points into that buffer. A Values object serves a single run, because r_ is not
// cleared between runs.
const double kDegrees = 45 / std::atan(1.0);

int bending_of_section(int member, double x, int section, QuerRecord quer, MateRecord mate,
                       const double forces[6], double out[2]) {
    return rc_design_bending(member, x, section, quer, mate, forces, out);
}

int shear_of_section(int member, double x, int section, QuerRecord quer, MateRecord mate,
                     const double forces[6], double out[3]) {
    return rc_design_shear(member, x, section, quer, mate, forces, out);
}

int steel_parts(int source, int section, const QuerRecord& quer, const MateRecord& mate, int n,
                const int* cases, const double* forces, StressHit* hits,
                StressSearchStatus* status) {
    return stress_steel_parts(source, section, quer, mate, n, cases, forces, hits, status);
}
int timber_rect(int source, int section, const QuerRecord& quer, const MateRecord& mate, int n,
                const int* cases, const double* forces, StressHit* hits,
                StressSearchStatus* status) {
    return stress_timber_rect(source, section, quer, mate, n, cases, forces, hits, status);
}
int timber_parts(int source, int section, const QuerRecord& quer, const MateRecord& mate, int n,
                 const int* cases, const double* forces, StressHit* hits,
                 StressSearchStatus* status) {
    return stress_timber_parts(source, section, quer, mate, n, cases, forces, hits, status);
}

class Values {
  public:
    // Only references are kept, so the point and the call table must outlive the object.
    // member_point_values builds it and runs it within one expression.
    Values(const MemberPoint& p, const MemberValueCalls& calls) : p_(p), c_(calls) {}

    MemberPointValues run() {
        const int q = p_.quantity;
        // The last digit, 1 to 6, names the component and the tens name the group. A quantity that
        // matches no branch leaves r_ at its defaults, with mode -1.
        if ((q > 300 && q < 307) || (q > 310 && q < 317) || (q > 320 && q < 327) ||
            (q > 330 && q < 337))
            component(q);
        else if (q == 309)
            deformed();
        else if (q == 341 || q == 343 || q == 344 || q == 345)
            steel(q);
        else if (q == 342)
            timber();
        else if (q == 361)
            bending();
        else if (q >= 362 && q <= 365)
            stirrups(q);
        return r_;
    }

  private:
    void record(double value, int case_nr) {
        // The limit of 18 is the size of both arrays in r_; further candidates are dropped.
        if (p_.detail || r_.extremes >= 18) return;
        r_.extreme_value[r_.extremes] = value;
        r_.extreme_case[r_.extremes] = case_nr;
        ++r_.extremes;
    }
    int first_case() const { return p_.rows > 0 ? p_.cases[0] : 0; }
    bool combination() const { return c_.combi_mode() != 0; }
    // 45 / atan(1) equals 180 / pi, so phi_s is taken as radians and returned in degrees.
    double axis_angle() const { return p_.quer.phi_s * kDegrees; }

    void component(int q) {
        // Quantity 324 gives i = 3, the fourth column of a row. Quantities 304 and 314 give the
        // same column, but as deformations scaled by 1000.
        const int i = q % 10 - 1;
        const bool deformation = q < 320;
        const double factor = deformation ? 1000 : 1;
        // Angle and mode are set before the check for rows, so a point without rows still yields a
        // mode 0 result with zero values.
        r_.values[3] = member_component_angle(deformation, i);
        r_.mode = 0;
        if (p_.rows <= 0) return;
        // Without a combination only the first row counts. Its value fills both the first and
        // second place, except in the detail variant, where the second is 0.
        if (!combination()) {
            const double v = p_.values[i] * factor;
            r_.values[0] = v;
            r_.values[1] = p_.detail ? 0 : v;
            record(v, first_case());
            return;
        }
        r_.mode = 3;
        double row[6];
        // Each component has two columns, 2 * i for the maximum and 2 * i + 1 for the minimum, so
        // i = 2 asks for 4 and 5. The threshold is divided by the factor because it applies to
        // unscaled rows: 0.01 becomes 0.00001 for deformations.
        const int cmax =
            c_.combi_extreme(p_.rows, 6, 2 * i, p_.cases, p_.values, row, 0.01 / factor, nullptr);
        // The value must be taken before the next call, which reuses row for the minimum.
        r_.values[0] = row[i] * factor;
        const int cmin = c_.combi_extreme(p_.rows, 6, 2 * i + 1, p_.cases, p_.values, row,
                                          0.01 / factor, nullptr);
        r_.values[1] = row[i] * factor;
        record(r_.values[0], cmax);
        record(r_.values[1], cmin);
    }

    void deformed() {
        r_.mode = 6;
        if (p_.rows <= 0) return;
        for (int k = 0; k < 3; ++k) r_.values[k] = p_.values[k] * 1000;
        const double* v = r_.values;
        // The length is formed from the scaled values, so the label has the same unit as the three
        // components: 3, 4 and 0 give 5.
        r_.label = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        record(r_.label, first_case());
    }

    // The governing hit of a stress search, or nullptr.
    const StressHit* search(MemberValueCalls::Search fn) {
        if (p_.rows <= 0) return nullptr;
        // The buffer has one cleared hit per row, but at least three. Refilling it invalidates the
        // pointer from an earlier search.
        hits_.assign(static_cast<size_t>(std::max(p_.rows, 3)), StressHit{});
        const int k = fn(p_.source, p_.section, p_.quer, p_.mate, p_.rows, p_.cases, p_.values,
                         hits_.data(), nullptr);
        // A negative or too large index means that there is no governing hit, and callers must
        // expect nullptr.
        return k >= 0 && k < static_cast<int>(hits_.size()) ? &hits_[static_cast<size_t>(k)]
                                                            : nullptr;
    }

    // Without a hit the mode stays 10 and the values are 0, but extra2 and the angle are still
    // passed on. Only a real hit becomes a candidate for the extremes.
    void band(const StressHit* hit, double u, int kind, double third, double angle) {
        r_.values[0] = hit ? u : 0;
        r_.values[1] = p_.mate.extra2;
        r_.values[2] = hit ? third : 0;
        r_.values[3] = angle;
        r_.mode = 10 + (hit ? kind : 0);
        if (hit) record(u, hit->case_number);
    }

    void steel(int q) {
        c_.set_timber_class(0);
        const int kind = p_.mate.kind % 100;
        // 341 and 343 apply to steel only, 344 and 345 to aluminium only. Any other pairing, or a
        // section with npro 0, skips the search and draws an empty band.
        const bool applies =
            p_.quer.npro != 0 && ((kind == MAT_STEEL && (q == 341 || q == 343)) ||
                                  (kind == MAT_ALUMINIUM && (q == 344 || q == 345)));
        const StressHit* hit = applies ? search(c_.steel_parts) : nullptr;
        double u = 0;
        int check = 0;
        if (hit) {
            u = hit->utilisation;
            check = hit->kind;
            // A rolled profile beyond the elastic threshold gets the plastic check's value.
            if (p_.quer.IQT / 100 == 1 && u > p_.mate.extra1) {
                // The hit supplies six forces; the last two of the eight entries stay 0.
                double f[8] = {};
                std::copy(hit->forces, hit->forces + 6, f);
                u = c_.plastic(p_.section, p_.mate.strength[0] / p_.mate.gamma_m, f);
                check = 3;
            }
        }
        // For 343 and 345 the third value keeps the utilisation found by the search, so it stays
        // available beside u when the plastic check has replaced that.
        band(hit, u, check, q == 343 || q == 345 ? (hit ? hit->utilisation : 0) : 0, 180);
    }

    void timber() {
        // The selector packs two numbers into one: service class 2 with timber kind 1 gives 12. It
        // is set before the search runs.
        c_.set_timber_class(p_.mate.service_class + 10 * p_.mate.timber_kind);
        const StressHit* hit = nullptr;
        if (p_.quer.npro != 0 && p_.mate.kind % 100 == MAT_TIMBER)
            hit = search(p_.quer.IQT == IQT_RECTANGLE ? c_.timber_rect : c_.timber_parts);
        band(hit, hit ? hit->utilisation : 0, hit ? hit->kind : 0, 0, 0);
    }

    bool designed(bool bending_design) const {
        const bool on = (p_.quer.btyp & BTYP_DESIGN) && p_.mate.kind % 100 == MAT_CONCRETE;
        // A section of type IQT_STATIC is left out of the bending design but not of the stirrup
        // design.
        return on && p_.rows > 0 && (!bending_design || p_.quer.IQT != IQT_STATIC);
    }

    void bending() {
        r_.mode = 30;
        r_.values[3] = axis_angle();
        if (!designed(true)) return;
        const bool combi = combination();
        double out[2] = {0, 0};
        // The single design does not report a governing case, so both entries start with the first
        // case and keep it unless bending_parts overwrites them.
        int governing[2] = {first_case(), first_case()};
        auto design = [&](const QuerRecord& quer) {
            if (!combi)
                return c_.bending(p_.member, p_.x, p_.section, quer, p_.mate, p_.values, out);
            // The values lie as one flat run of six per row, which the cast presents as an array
            // of rows.
            return c_.bending_parts(p_.member, p_.x, p_.section, quer, p_.mate, p_.rows, p_.cases,
                                    reinterpret_cast<const double(*)[6]>(p_.values), out,
                                    governing);
        };
        int code = design(p_.quer);
        // Code -3 gets one second attempt with symmetric reinforcement, unless the section already
        // asks for it. The flag is set on a copy, so the point's own section stays unchanged, and
        // out is cleared of anything the first attempt left.
        if (code == -3 && !(p_.quer.btyp & BTYP_SYMMETRIC)) {
            QuerRecord symmetric = p_.quer;
            symmetric.btyp |= BTYP_SYMMETRIC;
            out[0] = out[1] = 0;
            code = design(symmetric);
        }
        // A code other than 0 takes the place of the result, so the caller receives the error
        // number as a value. If -3 remains, both values become -3, or -3 and 0 in the detail
        // variant.
        r_.values[0] = code ? code : out[0];
        r_.values[1] = code ? (p_.detail ? 0 : code) : out[1];
        record(r_.values[0], governing[0]);
        record(r_.values[1], governing[1]);
    }

    // 363 keeps the torsion stirrups, 364 those for Vm, 365 those for Vn, 362 all three.
    static void filter(int q, double* v) {
        if (q == 363) v[0] = v[1] = 0;
        if (q == 364) v[1] = v[2] = 0;
        if (q == 365) v[0] = v[2] = 0;
    }

    void stirrups(int q) {
        r_.mode = 31;
        r_.values[3] = axis_angle();
        if (!designed(false)) return;
        double* v = r_.values;
        if (!combination()) {
            double out[3] = {0, 0, 0};
            const int code =
                c_.shear(p_.member, p_.x, p_.section, p_.quer, p_.mate, p_.values, out);
            for (int k = 0; k < 3; ++k) v[k] = code ? code : out[k];
            if (code && p_.detail) v[1] = v[2] = 0;
            filter(q, v);
            for (int k = 0; k < 3; ++k) record(v[k], first_case());
            return;
        }
        // Columns 2..7: maximum and minimum of Vy, Vz and Mx where that freedom is active.
        for (int col = 2; col < 8; ++col) {
            // Two columns share one freedom: 2 and 3 belong to index 1, 4 and 5 to index 2, 6 and
            // 7 to index 3.
            if (!p_.dof_active[col / 2]) continue;
            double row[6] = {};
            const int cs =
                c_.combi_extreme(p_.rows, 6, col, p_.cases, p_.values, row, 0.001, nullptr);
            double w[3] = {0, 0, 0};
            const int code = c_.shear(p_.member, p_.x, p_.section, p_.quer, p_.mate, row, w);
            if (code != 0 && p_.detail) {
                v[0] = code;
                v[1] = v[2] = 0;
                filter(q, v);
                return;
            }
            // v carries the largest amounts over the columns: 2.0 from one column and 1.5 from the
            // next leave 2.0.
            for (int k = 0; k < 3; ++k) v[k] = code ? code : std::max(v[k], w[k]);
            filter(q, v);
            for (int k = 0; k < 3; ++k) record(v[k], cs);
        }
    }

    const MemberPoint& p_;
    const MemberValueCalls& c_;
    MemberPointValues r_;
    std::vector<StressHit> hits_;
};

}  // namespace

const MemberValueCalls& member_value_calls() {
    // The entries are matched by position, so their order must follow the members of
    // MemberValueCalls. Being static, the table stays valid for every Values object that refers to
    // it.
    static const MemberValueCalls calls{
        combi_mode,        combi_extreme,      combi_set_timber_class,
        steel_parts,       timber_rect,        timber_parts,
        TEQEXT_CheckValue, bending_of_section, rc_design_bending_parts,
        shear_of_section,
    };
    return calls;
}

double member_component_angle(bool deformation, int i) {
    static const double kDeformation[6] = {0, -90, 0, 0, 0, -90};
    static const double kForce[6] = {180, 90, 180, 180, 0, 90};
    if (i < 0 || i > 5) return 0;
    return deformation ? kDeformation[i] : kForce[i];
}

MemberPointValues member_point_values(const MemberPoint& p, const MemberValueCalls& calls) {
    return Values(p, calls).run();
}

}  // namespace rumo
