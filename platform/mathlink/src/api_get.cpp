// The reading operations.
#include <cstdlib>
#include <cstring>
#include <new>

#include "link.h"
#include "packets.h"

using namespace ml;

namespace {

const char* tag_name(Tag tag) {
  switch (tag) {
    case kTagFunction: return "a function";
    case kTagString: return "a string";
    case kTagSymbol: return "a symbol";
    case kTagInteger: return "an integer";
    case kTagReal: return "a real";
    case kTagEnd: return "the end of the packet";
    case kTagAbandon: return "an abandoned packet";
  }
  return "an unknown token";
}

int token_type(Tag tag) {
  switch (tag) {
    case kTagFunction: return MLTKFUNC;
    case kTagString: return MLTKSTR;
    case kTagSymbol: return MLTKSYM;
    case kTagInteger: return MLTKINT;
    case kTagReal: return MLTKREAL;
    default: return MLTKERR;
  }
}

// The next token if it is an atom or function to read; otherwise the reason is set.
bool next_item(MLINK link, Token& token) {
  if (!link || !link->peek(token)) return false;
  if (token.tag == kTagAbandon) return link->take_abandon(token);
  if (token.tag == kTagEnd)
    return link->fail(MLEGETENDPACKET, "read past the end of the packet");
  return true;
}

bool next_of(MLINK link, Tag want, Token& token) {
  if (!next_item(link, token)) return false;
  if (token.tag == want) return true;
  return link->fail(MLEGSEQ, std::string("expected ") + tag_name(want) + ", but the next item is " +
                                 tag_name(token.tag));
}

const char* own_copy(MLINK link, std::string_view text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (!copy) {
    link->fail(MLEMEM, "no memory for a text of " + std::to_string(text.size()) + " bytes");
    return nullptr;
  }
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  if (link->newest_text) {
    try {
      link->owned_texts.insert(link->newest_text);
    } catch (const std::bad_alloc&) {
      std::free(copy);
      link->fail(MLEMEM, "no memory to keep track of the texts handed out");
      return nullptr;
    }
  }
  link->newest_text = copy;
  return copy;
}

void disown(MLINK link, const char* text) {
  if (!link || !text) return;
  if (text == link->newest_text) {
    link->newest_text = nullptr;
    std::free(const_cast<char*>(text));
  } else if (link->owned_texts.erase(text)) {
    std::free(const_cast<char*>(text));
  }
}

// Heads repeat (List, Missing, ...): keep one copy each, up to a bound.
constexpr std::size_t kKeptHeads = 4096;

const char* head_text(MLINK link, std::string_view head) {
  auto found = link->heads.find(std::string(head));
  if (found != link->heads.end()) return found->c_str();
  if (link->heads.size() >= kKeptHeads) return own_copy(link, head);
  return link->heads.emplace(head).first->c_str();
}

}  // namespace

extern "C" {

int MLNextPacket(MLINK link) {
  if (!link || link->error != MLEOK) return ILLEGALPKT;
  link->poll_incoming();
  if (link->in_packet && !link->skip_packet()) return ILLEGALPKT;
  link->selected = false;
  Token token;
  while (true) {
    if (!link->peek(token)) return ILLEGALPKT;
    if (token.tag != kTagEnd && token.tag != kTagAbandon) break;
    link->consume(token);  // the mark of a packet read without MLNextPacket
  }
  link->in_packet = true;
  if (token.tag == kTagFunction) {
    if (int type = packet_type(token.text)) {
      link->consume(token);
      return type;
    }
  }
  return RETURNPKT;
}

int MLNewPacket(MLINK link) {
  if (!link || link->error != MLEOK) return 0;
  link->selected = false;
  return link->in_packet ? link->skip_packet() : 1;
}

int MLGetNext(MLINK link) {
  Token token;
  if (link && link->selected) {
    if (!link->peek(token)) return MLTKERR;
    link->consume(token);
  }
  if (!next_item(link, token)) return MLTKERR;
  link->selected = true;
  return token_type(token.tag);
}

int MLGetType(MLINK link) {
  Token token;
  return next_item(link, token) ? token_type(token.tag) : MLTKERR;
}

int MLGetInteger(MLINK link, int* value) {
  Token token;
  if (!next_of(link, kTagInteger, token)) return 0;
  if (value) *value = token.integer;
  link->consume(token);
  return 1;
}

int MLGetDouble(MLINK link, double* value) {
  Token token;
  if (!next_item(link, token)) return 0;
  if (token.tag == kTagInteger) token.real = token.integer;  // widening loses nothing
  else if (token.tag != kTagReal) return next_of(link, kTagReal, token);
  if (value) *value = token.real;
  link->consume(token);
  return 1;
}

int MLGetString(MLINK link, const char** text) {
  Token token;
  if (!next_of(link, kTagString, token)) return 0;
  const char* copy = own_copy(link, token.text);
  if (!copy) return 0;
  link->consume(token);
  if (text) *text = copy;
  else disown(link, copy);
  return 1;
}

void MLDisownString(MLINK link, const char* text) { disown(link, text); }

int MLGetSymbol(MLINK link, const char** name) {
  Token token;
  if (!next_of(link, kTagSymbol, token)) return 0;
  const char* copy = own_copy(link, token.text);
  if (!copy) return 0;
  link->consume(token);
  if (name) *name = copy;
  else disown(link, copy);
  return 1;
}

void MLDisownSymbol(MLINK link, const char* name) { disown(link, name); }

int MLGetFunction(MLINK link, const char** head, int* count) {
  Token token;
  if (!next_of(link, kTagFunction, token)) return 0;
  const char* kept = head_text(link, token.text);
  if (!kept) return 0;
  link->consume(token);
  if (head) *head = kept;
  if (count) *count = static_cast<int>(token.count);
  return 1;
}

int MLCheckFunction(MLINK link, const char* head, long* count) {
  Token token;
  if (!link || !head || !link->peek(token)) return 0;
  if (token.tag == kTagAbandon) return link->take_abandon(token);
  if (token.tag != kTagFunction || token.text != head) return 0;
  link->consume(token);
  if (count) *count = static_cast<long>(token.count);
  return 1;
}

int MLTransferExpression(MLINK destination, MLINK source) {
  if (!source) return 0;
  if (destination && !destination->may_put()) return 0;
  std::vector<std::uint8_t> bytes;
  long long pending = 1;
  while (pending > 0) {
    Token token;
    if (!next_item(source, token)) return 0;
    pending += (token.tag == kTagFunction ? static_cast<long long>(token.count) : 0) - 1;
    // Copied out first: with one link as both ends, writing may read ahead into the same buffer.
    bytes.assign(source->rx.data() + source->rd, source->rx.data() + source->rd + token.size);
    source->consume(token);
    if (destination && !destination->put_bytes(bytes.data(), bytes.size())) return 0;
  }
  return 1;
}

int MLReady(MLINK link) {
  if (!link || link->error != MLEOK) return 0;
  if (link->rx.size() > link->rd) return 1;
  if (link->connection != Connection::Connected) return 0;
  link->poll_incoming();
  return link->rx.size() > link->rd;
}

}  // extern "C"
