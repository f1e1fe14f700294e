// One frame of the 3D view: background, corner axes, camera, switch lists rebuilt per frame,
// loads, results, the system and its bodies, marked objects, group ghosts and the object being
// edited, by calling the display lists that the builders compiled beforehand. The same routine
// serves the window, printing, the preview picture and the selection pass of picking.
//
// A display switch of "Draw" counts as on while it is not 0: pages set the value 2 to force a
// symbol kind on while they are open, the user's switch is the value 1.
//
// Needs the view's GL context current; the caller swaps the buffers of the window.
#pragma once

namespace rumo {

// The state of the run that the drawing reads besides the stored switches. The opacity and labels
// of objects outside the current group and the filled result areas are stored switches of "Draw"
// (scene_settings.h). What the view overlays and the result display word follow the page that is
// open, and the background size the picture loaded in this run, so none of these is stored: a
// new run starts with the system alone.
extern int g_pick_mode;         // group tool: 0 none, -1 whole system shown, 1 section planes, ...
extern int g_highlight_list;    // state list drawn in colour 28 this frame, 0 none
extern int g_view_content;      // 0 system, 1 system and loads, 2 system and results
extern int g_result_display;    // result display word (2 hides the system, bit 1 at 40 %)
extern int g_background_width;  // size of the loaded background picture, 0 none
extern int g_background_height;

// Draws one frame in mode DRAW_SCREEN, DRAW_PRINT, DRAW_PREVIEW or DRAW_PICK_MODE (view_input.h);
// x, y is the pointer in window pixels (y downwards) for the pick region and the rubber band.
// Print and preview clear to white; pick mode draws no background and no corner axes, so every
// hit record of a selection pass belongs to a named object.
void gl_draw_scene(int mode, int x, int y);

// Whether a selection pass leaves out the objects that cannot draw inside its pick region (on by
// default; tests compare both ways).
void gl_set_pick_culling(bool on);

}  // namespace rumo
