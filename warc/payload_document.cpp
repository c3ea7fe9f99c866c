#include "warc/payload_document.h"

#include "warc/http_response.h"

namespace tavrin::warc {

namespace {

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string charsetOf(std::string_view contentType) {
  std::size_t pos = contentType.find(';');
  while (pos != std::string_view::npos) {
    const std::size_t next = contentType.find(';', pos + 1);
    std::string_view parameter = trim(contentType.substr(pos + 1, next - pos - 1));
    pos = next;
    const std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos ||
        !equalsIgnoringCase(trim(parameter.substr(0, equals)), "charset")) {
      continue;
    }
    std::string_view value = trim(parameter.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    std::string charset;
    for (char c : value) charset += lower(c);
    return charset;
  }
  return {};
}

bool holdsText(std::string_view contentType) {
  const std::string_view type = trim(contentType.substr(0, contentType.find(';')));
  if (type.empty()) return true;
  if (type.size() > 5 && equalsIgnoringCase(type.substr(0, 5), "text/")) return true;
  for (std::string_view textual :
       {"application/xhtml+xml", "application/xml", "application/json"}) {
    if (equalsIgnoringCase(type, textual)) return true;
  }
  return false;
}

PayloadDocument payloadDocument(std::string_view payload, std::string_view contentType) {
  const std::string charset = charsetOf(contentType);
  // GB2312 and GBK are subsets of what code page 936 reads; GB18030's four-byte forms are not,
  // and read as U+FFFD until more encodings come.
  const bool gbk = charset == "gbk" || charset == "gb2312" || charset == "gb18030" ||
                   charset == "cp936" || charset == "x-gbk" || charset == "windows-936" ||
                   charset == "euc-cn";
  return {payload, gbk ? Encoding::Gbk : Encoding::Utf8};
}

}  // namespace tavrin::warc
