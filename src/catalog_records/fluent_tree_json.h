#pragma once
// The JSON form of parsed Fluent trees, as link units carry them. Every text is a slice written
// as [text,start,end] with its absolute offsets in the authored source, so diagnostics can still
// point into a catalog whose source is no longer at hand.
//
// Writing is compact, every key of a node in a fixed order, null for an absent value. Reading is
// lenient about form (keys in any order, unknown keys skipped, a tagged node's `type` anywhere)
// and strict about content: every slice's range must agree with its text ("invalid compiled
// Fluent source range"), and every text must be one the Fluent parser could have produced
// ("invalid compiled Fluent source text"), because the compiler copies these texts into runtime
// Fluent: a tampered text could otherwise bring messages or functions of its own.
#include <functional>
#include <string>

#include "fluent/source_slice.h"
#include "fluent/syntax_tree.h"
#include "json/reader.h"

namespace catalog_records {

// Appends [text,start,end].
void write_source_slice(const fluent::SourceSlice& slice, std::string& out);
// `piece_written()` is called after each variant of a select, where a writer of a large text may
// take the text written so far (a select may have thousands of variants).
using PieceWritten = std::function<void()>;
void write_message_json(const fluent::Message& message, std::string& out, const PieceWritten& piece_written);
void write_term_json(const fluent::Term& term, std::string& out, const PieceWritten& piece_written);

// A slice from [text,start,end]: its own holder with exactly the text, base = start.
json::Result<fluent::SourceSlice> read_source_slice(json::Reader& reader);
json::Result<fluent::Message> read_message_json(json::Reader& reader);
// A term's value is required: null is refused.
json::Result<fluent::Term> read_term_json(json::Reader& reader);

}  // namespace catalog_records
