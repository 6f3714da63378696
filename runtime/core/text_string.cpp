/*
 * Allocates the script's byte strings. Temporaries, whether they own their bytes or point at a
 * literal, are listed in temporary_strings and deleted together at the end of each statement;
 * copies belong to the caller and are freed with release_string.
 */
#include "runtime/core/text_string.h"

#include <cstring>

TemporaryStrings temporary_strings;

void TemporaryStrings::reset()
{
    for (TextString* string : live)
        delete string;
    live.clear();
}

TextString* make_temporary(std::string_view bytes)
{
    auto* string = new TextString;
    string->owned.assign(bytes.data(), bytes.size());
    string->length = static_cast<int32_t>(bytes.size());
    string->temporary = true;
    temporary_strings.live.push_back(string);
    return string;
}

TextString* borrow_literal(const char* literal)
{
    auto* string = new TextString;
    // Points at the literal instead of copying it, so the literal must outlive the statement.
    string->borrowed_bytes = literal;
    string->length = static_cast<int32_t>(std::strlen(literal));
    string->temporary = true;
    string->borrowed = true;
    temporary_strings.live.push_back(string);
    return string;
}

// Not listed as a temporary, so it survives the end of the statement until release_string deletes
// it.
TextString* copy_string(const TextString& source)
{
    auto* string = new TextString;
    std::string_view bytes = source.view();
    string->owned.assign(bytes.data(), bytes.size());
    string->length = source.length;
    return string;
}

void release_string(TextString* string)
{
    delete string;
}

void release_temporaries()
{
    temporary_strings.reset();
}
