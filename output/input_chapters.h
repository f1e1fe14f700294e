// The chapters of the result document that list the model's input: coordinate systems, support
// and hinge types, materials, cross-sections, nodes, couplings, members, the mass determination and
// the node masses of the dynamic calculation. Each reads its chapter in the sort order the builder
// set, writes nothing when the chapter is empty, and otherwise its title at the given level and its
// tables. Nodes, couplings and members are limited to the current group of g_output_header and say
// so under their title.
#pragma once

namespace rumo {

// Chapters 310000, 320000, 330000, 340000, 350000, 360000, 370000, 380000 and 203000.
void rtf_kosy_table(int level);
void rtf_gele_table(int level);
void rtf_mate_table(int level);
// Per section its head (type, tension/compression, material) and then the section library's
// block of its profile (both ends of a haunch) with the reinforcement data of a concrete section
// that is designed, or the table of its stored values for a section given by them. A record
// whose profile count is none a record holds (1 or 11), or whose profiles the library does not
// know, is written by its stored values with a note.
void rtf_quer_table(int level);
void rtf_knot_table(int level);
void rtf_kopp_table(int level);
void rtf_stab_table(int level);
// The weight of the members of the current group by section and material, with subtotals per
// material and the total; the total / 100 [kN] goes to the self weight of g_output_header, where
// the load protocol reads it.
void rtf_mass_determination(int level);
void rtf_node_masses(int level);

// Registers these writers with the document builder.
void rtf_register_input_chapters();

}  // namespace rumo
