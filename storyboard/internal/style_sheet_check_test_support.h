/*
 * Strips the comments from a style sheet, then walks the remaining text rule by rule: a selector
 * up to '{', a body up to the next '}', and declarations cut at the semicolons. The walk ends at
 * the first fault and returns it as text, so a test can compare the result with an empty string
 * and show the reason when they differ. Nothing is kept between calls.
 */
#pragma once
// Test support: a strict reader of the plain style sheets the HTML export writes (rules of selectors and
// declarations, comments, no at-rules or nesting). It names the first thing a browser would not read as meant.
#include <cctype>
#include <string>

// Empty when the sheet reads as rules; else a description of the first fault.
inline std::string StyleSheetFault(const std::string& sheet) {
    std::string text;
    for (size_t i = 0; i < sheet.size();) {
        if (sheet.compare(i, 2, "/*") == 0) {
            const size_t end = sheet.find("*/", i + 2);
            if (end == std::string::npos) {
                return "unterminated comment at " + std::to_string(i);
            }
            text += ' ';
            i = end + 2;
        } else {
            text += sheet[i++];
        }
    }
    const auto trim = [](const std::string& s) {
        size_t a = 0;
        size_t b = s.size();
        // isspace is undefined for negative values, which a plain char can hold for bytes above
        // 127, hence the cast.
        while (a < b && std::isspace(static_cast<unsigned char>(s[a])) != 0) {
            ++a;
        }
        while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])) != 0) {
            --b;
        }
        return s.substr(a, b - a);
    };
    size_t position = 0;
    int rules = 0;
    while (true) {
        const size_t open = text.find('{', position);
        if (open == std::string::npos) {
            // A surplus '}' after the last rule ends up here: "a{b:c}}" leaves "}" behind.
            if (!trim(text.substr(position)).empty()) {
                return "text after the last rule: " + trim(text.substr(position));
            }
            return rules > 0 ? std::string() : std::string("no rule");
        }
        const std::string selector = trim(text.substr(position, open - position));
        // The empty test must come first, since back() needs at least one character.
        if (selector.empty() || selector.find_first_of("};\"'@") != std::string::npos || selector.back() == ',') {
            return "bad selector: '" + selector + "'";
        }
        const size_t close = text.find('}', open);
        if (close == std::string::npos) {
            return "unclosed rule: " + selector;
        }
        const std::string body = text.substr(open + 1, close - open - 1);
        // The body ends at the first '}', so "a{b{c:d}}" gives the body "b{c:d", which its '{'
        // betrays.
        if (body.find('{') != std::string::npos) {
            return "nested block in: " + selector;
        }
        size_t start = 0;
        // start may equal the size, where substr gives an empty text. For "a:b;" it goes 0, 4, 5:
        // the empty piece after the last semicolon is skipped and the loop ends.
        while (start <= body.size()) {
            size_t end = body.find(';', start);
            if (end == std::string::npos) {
                end = body.size();
            }
            const std::string declaration = trim(body.substr(start, end - start));
            start = end + 1;
            if (declaration.empty()) {
                continue;
            }
            const size_t colon = declaration.find(':');
            if (colon == std::string::npos) {
                return "declaration without a colon in " + selector + ": " + declaration;
            }
            const std::string name = trim(declaration.substr(0, colon));
            const std::string value = trim(declaration.substr(colon + 1));
            if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") != std::string::npos) {
                return "bad property name in " + selector + ": " + name;
            }
            if (value.empty()) {
                return "empty value in " + selector + ": " + name;
            }
            int parentheses = 0;
            char quote = 0;
            for (const char c : value) {
                if (quote != 0) {
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '(') {
                    ++parentheses;
                } else if (c == ')' && --parentheses < 0) {
                    // Stopping at -1 keeps ")(" from coming back to 0 and passing as balanced.
                    break;
                }
            }
            if (quote != 0 || parentheses != 0) {
                return "unbalanced value in " + selector + ": " + declaration;
            }
        }
        ++rules;
        position = close + 1;
    }
}
