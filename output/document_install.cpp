/*
 * Connects the chapter writers to the document builder, then installs rtf_document_run as the
 * driver behind the RUN_DOCUMENT job.
 */
#include "output/document_install.h"

#include "engine/calc_run.h"
#include "output/combination_chapters.h"
#include "output/concrete_design_chapter.h"
#include "output/input_chapters.h"
#include "output/member_checks.h"
#include "output/result_document.h"
#include "output/result_tables.h"
#include "output/section_checks.h"

namespace rumo {

void document_install(SpectrumPictureMaker spectrum_pictures) {
    rtf_register_input_chapters();
    rtf_register_combination_chapters();
    rtf_register_result_tables();
    // The picture maker is moved away here, so nothing below this line may use it.
    rtf_register_protocol_chapters(std::move(spectrum_pictures));
    rtf_register_member_checks();
    rtf_register_section_checks();
    rtf_register_concrete_design_chapter();
    calc_set_job_driver(RUN_DOCUMENT, rtf_document_run);
}

}  // namespace rumo
