// The outline record's storage and its defs entry.
#include "export/svg/svg_path_data.h"

#include "base/zbx.h"
#include "export/svg/svg_document.h"
#include "io/text_out_stream.h"

void* ZSVGPathData::operator new(size_t size) noexcept
{
    return zbx_malloc_hook(size);
}

void ZSVGPathData::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

void ZSVGPathData::printDefinition(ZSVGDoc* doc, ZBOutASCIIStream* stream) const
{
    char id[ZSVGDoc::kIdSize];
    // The id is made from index, so index must hold its final number by now.
    ZSVGDoc::makeId(static_cast<unsigned>(index), id);
    doc->newLine(stream);
    stream->printf("<path id=\"%s\" d=\"", id);
    // The identity matrix keeps the outline in its own coordinates, because each path that draws
    // it has a matrix of its own.
    write(FGMatrix::getIdent(), stream);
    stream->printf("\"/>");
}
