// Helpers of the PDF tests: the bytes a memory stream holds, the structure
// check of pdf_structure_check.py, and outside PDF readers (qpdf, pdfinfo,
// pdftoppm) run on a file written into a temporary directory.
#ifndef KLV_TESTS_EXPORT_PDF_PDF_TEST_FILES_H
#define KLV_TESTS_EXPORT_PDF_PDF_TEST_FILES_H

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "io/memory_streams.h"
#include "support/python_run.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

inline std::string pdfBytes(const ZBOutMemStream& mem)
{
    return std::string(reinterpret_cast<const char*>(mem.data), static_cast<size_t>(mem.size));
}

// The summary lines of the structure check, or "error: ..." / "did not run".
inline std::string pdfStructure(const std::string& file)
{
    std::ifstream script(KLV_PDF_STRUCTURE_CHECK);
    std::string program((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
    std::string output;
    if (!zbRunPython(program, file, &output) && output.empty())
        return "did not run";
    return output;
}

// The value of a "Name:   value" line of pdfinfo's report, or "".
inline std::string pdfInfoField(const std::string& report, const std::string& name)
{
    size_t at = report.find(name + ":");
    if (at == std::string::npos || (at > 0 && report[at - 1] != '\n'))
        return "";
    size_t start = report.find_first_not_of(' ', at + name.size() + 1);
    size_t end = report.find('\n', at);
    return start == std::string::npos || start > end ? "" : report.substr(start, end - start);
}

// A PDF file in a temporary directory, for the outside readers.
class PdfFile {
public:
    explicit PdfFile(const std::string& bytes)
    {
        std::ofstream(m_dir.file("test.pdf"), std::ios::binary) << bytes;
    }
    std::string path() const { return m_dir.file("test.pdf"); }
    // Runs command with "FILE" replaced by the quoted path.
    ZBCommandResult run(std::string command) const
    {
        size_t at = command.find("FILE");
        command.replace(at, 4, "'" + path() + "'");
        return zbRunCommand(command);
    }
    // The page rendered by pdftoppm at 72 dots per inch (one pixel a point)
    // as packed RGB rows from the top, with its size; stderr of the renderer
    // in *messages. False when it did not render.
    bool render(std::vector<unsigned char>* rgb, int* width, int* height, std::string* messages) const
    {
        ZBCommandResult r = zbRunCommand("pdftoppm -r 72 -f 1 -l 1 '" + path() + "' '" + m_dir.file("page") + "'");
        *messages = r.err;
        if (!r.ran || r.status != 0)
            return false;
        std::ifstream ppm(m_dir.file("page-1.ppm"), std::ios::binary);
        std::string magic;
        int maxValue = 0;
        ppm >> magic >> *width >> *height >> maxValue;
        ppm.get();
        if (magic != "P6" || maxValue != 255 || *width <= 0 || *height <= 0)
            return false;
        rgb->resize(static_cast<size_t>(*width) * static_cast<size_t>(*height) * 3);
        ppm.read(reinterpret_cast<char*>(rgb->data()), static_cast<std::streamsize>(rgb->size()));
        return ppm.gcount() == static_cast<std::streamsize>(rgb->size());
    }

private:
    ZBTempDir m_dir;
};

#endif
