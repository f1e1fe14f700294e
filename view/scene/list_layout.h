// The ids of the view's display lists. Ids below LIST_OBJECT_BASE are fixed lists (fonts, symbols,
// switch lists, loads, results, colours); from LIST_OBJECT_BASE on every object of the model owns
// one id per list kind: the start of its kind's block plus its object number, so a list exists
// exactly while its object exists and never needs a table of its own.
//
// The font and symbol ids live in symbols.h, the colour lists in colours.h.
#pragma once

namespace rumo {

// Switch lists the scene rebuilds every frame.
constexpr int LIST_GLOBAL_AXES = 1042;
constexpr int LIST_AXES_NODES = 1043;
constexpr int LIST_AXES_COUPLINGS = 1044;
constexpr int LIST_AXES_MEMBERS = 1045;
constexpr int LIST_SWITCH_RIGID = 1058;  // 1058..1061 call 1046..1049 while supports are shown
constexpr int LIST_SWITCH_RIGID_R = 1059;
constexpr int LIST_SWITCH_SPRING = 1060;
constexpr int LIST_SWITCH_SPRING_R = 1061;
constexpr int LIST_SWITCH_HINGE_MEMBER = 1062;
constexpr int LIST_SWITCH_HINGE_COUPLING = 1063;
constexpr int LIST_AREA_MODE = 1070;  // polygon mode of the result areas
constexpr int LIST_QUAKE = 1071;      // earthquake directions, while the dynamic page is open
constexpr int LIST_UNIT_LINE = 1072;  // (0, 0, 0)-(1, 0, 0), stretched by member and coupling lists

// Fixed lists with contents of their own.
constexpr int LIST_LOADS = 1053;          // load slot 0
constexpr int LIST_LOADS_PREVIEW = 1054;  // load slot 1
constexpr int LIST_RESULTS = 1055;
constexpr int LIST_RESULT_SCALE = 1056;
constexpr int LIST_DASHED = 1057;
constexpr int LIST_BACKGROUND = 1064;
constexpr int LIST_CLIP_PLANES = 1065;
constexpr int LIST_PREVIEW = 1066;
constexpr int LIST_MARKED = 1067;
constexpr int LIST_CENTRE_SYMBOL = 1068;
constexpr int LIST_MEMBER_DETAIL = 1069;

// The first object id (not called GL_LIST_BASE: that name is an OpenGL enum).
constexpr int LIST_OBJECT_BASE = 1150;

// The object blocks, in the order of their offsets.
enum ListBlock : int {
    BLOCK_MEMBER_BODIES = 0,
    BLOCK_SECTION_BODIES,
    BLOCK_SECTION_COLOURS,
    BLOCK_NODES,
    BLOCK_COUPLINGS,
    BLOCK_HINGE_TYPES,
    BLOCK_MEMBER_LINES,
    BLOCK_SECTION_STATES,
    BLOCK_MEMBER_STATES_A,  // first half of a member
    BLOCK_MEMBER_STATES_B,  // second half
    BLOCK_NODE_STATES,
    BLOCK_MATERIAL_STATES,
    BLOCK_HINGE_TYPE_STATES,
    BLOCK_KOSY_STATES,
    BLOCK_COUPLING_STATES,
    BLOCK_COUNT
};

struct ListBlockDef {
    int offset;  // from LIST_OBJECT_BASE
    int size;    // object numbers 1..size; number 0 is never used
};

constexpr ListBlockDef g_gl_blocks[BLOCK_COUNT] = {
    {0, 100000},      {100000, 1000},   {101000, 1000}, {102000, 100000}, {202000, 100000},
    {302000, 1000},   {303000, 100000}, {403000, 1000}, {404000, 100000}, {504000, 100000},
    {604000, 100000}, {704000, 100},    {704100, 1000}, {705100, 10000},  {715100, 100000},
};

// Number of ids from LIST_OBJECT_BASE on that the blocks cover. Object number n of a block of size
// n takes the unused id 0 of the next block; the last block's one reaches one id further.
constexpr int LIST_OBJECT_RANGE = 815100;

constexpr bool list_blocks_contiguous() {
    for (int b = 1; b < BLOCK_COUNT; ++b)
        if (g_gl_blocks[b].offset != g_gl_blocks[b - 1].offset + g_gl_blocks[b - 1].size)
            return false;
    return g_gl_blocks[BLOCK_COUNT - 1].offset + g_gl_blocks[BLOCK_COUNT - 1].size ==
           LIST_OBJECT_RANGE;
}
static_assert(list_blocks_contiguous());

// The id of an object's list: block start + object number. Object numbers outside the block
// give 0, which names no list (calling or deleting it does nothing).
constexpr int list_id(ListBlock block, int nr) {
    if (block < 0 || block >= BLOCK_COUNT || nr < 1 || nr > g_gl_blocks[block].size) return 0;
    return LIST_OBJECT_BASE + g_gl_blocks[block].offset + nr;
}

}  // namespace rumo
