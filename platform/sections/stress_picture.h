// The stress picture of the stress verification tables: a section object's outline in the
// projection set last (TEQEXT_SetCheckParams) with the stresses of one kind drawn as ordinates
// along the member axis at the stress points of its partial elements, as a PNG for the document.
#pragma once

#include "platform/rtf/rtf_document.h"

namespace rumo {

// Pixels per cm of the stress pictures.
constexpr double kStressPicturePerCm = 40.0;

// Codes of the picture: the low three bits are the stress kind (0 normal stress, 1 shear stress,
// 2 equivalent stress); kStressDiagram adds the stress diagram to the outline, so the tables pass
// kind + 8. A code without it gives the outline alone.
constexpr int kStressDiagram = 8;

// The picture of section object `object` for the internal forces `forces` (N, Vy, Vz, Mx, My, Mz,
// Mxs, Mw; kN, kNm, kNm2 in the member's axes), `width_cm` x `height_cm`.
// - `share`: the length of the largest ordinate as a share of the section's larger extent; the
//   small pictures pass 0.2 so that the outline stays legible, the large ones 0.5.
// - `type`: the section type (QuerRecord IQT), which decides the edges of the stress points.
// - `spacing`: the spacing of stress points along an element [cm] (stress_point_divisions).
// - `governing`: the governing stress [N/mm2]; the ordinates are scaled to it, or to the largest
//   stress drawn when that is larger.
// Stresses as the tables compute them: kind 0 the sum of normal stresses, 1 the sum of shear
// stresses, 2 the equivalent stress; at a wall the face with the larger value is drawn.
// An empty picture (no PNG) when the object has no outline or the size is below a millimetre.
RtfPicture TEQEXT_StressPicture(int object, double width_cm, double height_cm, double share,
                                int type, int code, double spacing, double governing,
                                const double forces[8]);

}  // namespace rumo
