// Each stretch of a page is read once: a pointer that repeats or overlaps
// another would make the reader keep (or hand out) the same bytes again.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "header.h"
#include "page.h"

namespace sas::detail {

struct SubheaderSpan {
    std::uint64_t offset = 0;
    std::uint64_t end = 0;
    std::size_t pointer = 0;
};

// Throws FormatError naming both pointers when two subheaders the reader would
// read share a byte. pointers are the page's own, in order; spans is scratch
// room, kept by the caller between pages.
void RequireDisjointSubheaders(std::span<const SubheaderPointer> pointers, const Page& page, const Header& header,
                               const std::string& where, std::vector<SubheaderSpan>& spans);

}  // namespace sas::detail
