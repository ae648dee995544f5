/*
 * Parses the NBT text form into a document in a single pass. The tokenizer cuts one token at a
 * time out of the text, and the parser keeps one token of lookahead, descends recursively through
 * compounds and lists, and adds each value to the document as it is read. Tokens are views into
 * the input, so the input must outlive the parse. Nothing is rolled back: after a failure the
 * document still holds what was added before it, and the caller has to clear it.
 */
#include "Engine/Source/Serialization/NBTText.h"

#include "Engine/Source/Serialization/NBTReader.h"

#include <charconv>
#include <string_view>
#include <vector>

// Failures come in two strengths. A value that fails softly (a bad number,
// word or typed array, or a token that cannot start a value) ends the entries
// of the compound it stands in, which must then close; inside a list, or as a
// member of the root, it fails the parse. A container that fails fails the
// whole parse, as does a token that cannot be cut from the text.

namespace ImNBT::Internal
{
namespace
{
enum class TokenKind : std::uint8_t
{
    OpenBrace,
    CloseBrace,
    OpenBracket,
    CloseBracket,
    Colon,
    Comma,
    // Stands for quoted and bare text alike; the quotes are already gone from the token's text.
    Word,
    Integer,
    Decimal,
    End,
    Error,
};

struct Token
{
    TokenKind kind = TokenKind::End;
    std::string_view text;
    // The number suffix, or the letter of a typed array; 0 when none.
    char letter = 0;
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool EndsBareWord(char c)
{
    switch (c)
    {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case ',':
    case '[':
    case ']':
    case '{':
    case '}':
        return true;
    default:
        return false;
    }
}

// Hands out tokens from left to right and never steps back. Once the text is used up, each further
// call returns End.
class Tokenizer
{
  public:
    explicit Tokenizer(std::string_view text) : m_text(text) {}

    Token Next()
    {
        while (m_position < m_text.size() && (m_text[m_position] == ' ' || m_text[m_position] == '\t' ||
                                              m_text[m_position] == '\n' || m_text[m_position] == '\r'))
            ++m_position;
        if (m_position == m_text.size())
            return {TokenKind::End, {}, 0};
        char c = m_text[m_position];
        switch (c)
        {
        case '{':
            return Single(TokenKind::OpenBrace);
        case '}':
            return Single(TokenKind::CloseBrace);
        case ']':
            return Single(TokenKind::CloseBracket);
        case ':':
            return Single(TokenKind::Colon);
        case ',':
            return Single(TokenKind::Comma);
        case '[':
            if (m_position + 2 < m_text.size() && m_text[m_position + 2] == ';' &&
                (m_text[m_position + 1] == 'B' || m_text[m_position + 1] == 'I' || m_text[m_position + 1] == 'L'))
            {
                Token token{TokenKind::OpenBracket, m_text.substr(m_position, 3), m_text[m_position + 1]};
                m_position += 3;
                return token;
            }
            return Single(TokenKind::OpenBracket);
        default:
            break;
        }
        Token token;
        // Numbers are tried before words, so -5 becomes an Integer. When no digit follows, as in
        // -x, Number leaves the position alone and the same text is read as a word.
        if (Number(token))
            return token;
        if (c == '"' || c == '\'')
            return Quoted(c);
        // At least one character is taken here, because whitespace was skipped and the other
        // characters that end a bare word have their own cases above. The loop over trailing
        // tokens in ParseDocument relies on such progress.
        std::size_t start = m_position;
        while (m_position < m_text.size() && !EndsBareWord(m_text[m_position]))
            ++m_position;
        return {TokenKind::Word, m_text.substr(start, m_position - start), 0};
    }

  private:
    Token Single(TokenKind kind)
    {
        Token token{kind, m_text.substr(m_position, 1), 0};
        ++m_position;
        return token;
    }

    // Moves the position only on success. The token's text keeps the sign but not the suffix:
    // -1.5f gives a Decimal with text -1.5 and letter f.
    bool Number(Token& token)
    {
        std::size_t at = m_position;
        if (m_text[at] == '+' || m_text[at] == '-')
            ++at;
        // Digits on both sides of the point are counted together, so .5 and 5. are numbers but a
        // lone point is not.
        std::size_t digits = 0;
        while (at < m_text.size() && IsDigit(m_text[at]))
            ++at, ++digits;
        bool decimal = at < m_text.size() && m_text[at] == '.';
        if (decimal)
        {
            ++at;
            while (at < m_text.size() && IsDigit(m_text[at]))
                ++at, ++digits;
        }
        if (digits == 0)
            return false;
        token.kind = decimal ? TokenKind::Decimal : TokenKind::Integer;
        token.text = m_text.substr(m_position, at - m_position);
        token.letter = 0;
        if (at < m_text.size())
        {
            switch (m_text[at])
            {
            case 'B':
            case 'D':
            case 'F':
            case 'L':
            case 'S':
            case 'b':
            case 'd':
            case 'f':
            case 'l':
            case 's':
                token.letter = m_text[at++];
                break;
            default:
                break;
            }
        }
        m_position = at;
        return true;
    }

    // The view returned lies between the quotes and its characters are not rewritten. The other
    // kind of quote is ordinary text inside.
    Token Quoted(char quote)
    {
        std::size_t start = m_position + 1;
        for (std::size_t at = start; at < m_text.size(); ++at)
        {
            // At the first character the one before it is the opening quote, so looking back stays
            // in bounds.
            if (m_text[at] == quote && m_text[at - 1] != '\\')
            {
                m_position = at + 1;
                if (at == start)
                    return {TokenKind::Error, {}, 0};
                return {TokenKind::Word, m_text.substr(start, at - start), 0};
            }
        }
        // No closing quote was found. Moving to the end makes later calls return End rather than
        // cut tokens out of the unclosed text.
        m_position = m_text.size();
        return {TokenKind::Error, {}, 0};
    }

    std::string_view m_text;
    std::size_t m_position = 0;
};

enum class Result
{
    Ok,
    Soft,
    Hard,
};

// Reads an integer token's digits to the width of T; '+' is accepted, values
// that do not fit fail.
template <typename T> bool ParseInteger(std::string_view text, T& value)
{
    // from_chars accepts a minus sign but not a plus. It also checks the range of T, so 127 fits a
    // byte and 128 fails.
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Converts straight to the width of T. The fixed format takes no exponent, and the whole text must
// be used up.
template <typename T> bool ParseDecimal(std::string_view text, T& value)
{
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return error == std::errc() && end == text.data() + text.size();
}

// Recursive descent over the tokens. On entry to a parse method that handles a container or array,
// its opening token has been taken and m_current is the first token inside.
class TextParser
{
  public:
    TextParser(Document& document, std::string_view text) : m_document(document), m_tokens(text) { Advance(); }

    // Leaves the root's scope open on success, since the reader starts its walk there. Unlike in a
    // nested compound, a comma here must be followed by another member.
    bool ParseDocument()
    {
        if (!Take(TokenKind::OpenBrace))
            return false;
        m_document.BeginRoot({});
        for (;;)
        {
            if (m_current.kind != TokenKind::Word)
                return false;
            std::string_view name = m_current.text;
            Advance();
            // The node is counted before its value is added, so the limit stops the parse before
            // the document grows past it.
            if (!Take(TokenKind::Colon) || !CountNode() || ParseValue(name) != Result::Ok)
                return false;
            if (Take(TokenKind::Comma))
                continue;
            if (!Take(TokenKind::CloseBrace))
                return false;
            break;
        }
        // What follows the root is not parsed, but it must still tokenise.
        while (m_current.kind != TokenKind::End)
        {
            if (m_current.kind == TokenKind::Error)
                return false;
            Advance();
        }
        return true;
    }

  private:
    void Advance() { m_current = m_tokens.Next(); }

    // Consumes the current token only when it has the wanted kind; otherwise nothing moves and the
    // caller can test for another.
    bool Take(TokenKind kind)
    {
        if (m_current.kind != kind)
            return false;
        Advance();
        return true;
    }

    // Counts over the whole document, not per container. The node that reaches the limit still
    // passes and the next one fails.
    bool CountNode() { return ++m_nodes <= MaxParsedNodes; }

    Result ParseValue(std::string_view name)
    {
        // A copy, because Advance overwrites m_current while the suffix and text are still needed.
        Token token = m_current;
        switch (token.kind)
        {
        case TokenKind::OpenBrace:
            Advance();
            return ParseCompound(name);
        case TokenKind::OpenBracket:
            Advance();
            if (token.letter != 0)
                return ParseTypedArray(name, token.letter);
            return ParseList(name);
        case TokenKind::Integer:
            Advance();
            return AddInteger(name, token);
        case TokenKind::Decimal:
            Advance();
            return AddDecimal(name, token);
        case TokenKind::Word:
            Advance();
            if (token.text == "true")
                m_document.AddValue(name, std::int8_t{1});
            else if (token.text == "false")
                m_document.AddValue(name, std::int8_t{0});
            else
                m_document.AddValue(name, token.text);
            return Result::Ok;
        case TokenKind::Error:
            return Result::Hard;
        default:
            // The token is left in place, so a closing brace found where a value should stand can
            // still close the compound around it. In {"a":{"b":}} the member b is dropped and a
            // ends up empty.
            return Result::Soft;
        }
    }

    Result ParseCompound(std::string_view name)
    {
        // Adding the value also opens its scope, which EndCompound closes. A refusal ends the
        // parse, and with it the recursion.
        if (!m_document.AddValue(name, CompoundValue{}))
            return Result::Hard;
        // The loop also ends on a closing brace, which allows an empty compound and a comma after
        // the last member.
        while (m_current.kind == TokenKind::Word)
        {
            std::string_view member = m_current.text;
            Advance();
            if (m_current.kind != TokenKind::Colon)
                break;
            Advance();
            if (!CountNode())
                return Result::Hard;
            Result result = ParseValue(member);
            if (result == Result::Hard)
                return Result::Hard;
            // After a soft failure the members already added stay. {"x":{"a":1,"b":128b}} gives x
            // with only a, but with a comma after 128b the brace check below fails the parse.
            if (result == Result::Soft || !Take(TokenKind::Comma))
                break;
        }
        if (!Take(TokenKind::CloseBrace))
            return Result::Hard;
        m_document.EndCompound();
        return Result::Ok;
    }

    Result ParseList(std::string_view name)
    {
        if (!m_document.AddValue(name, ListValue{}))
            return Result::Hard;
        if (!Take(TokenKind::CloseBracket))
        {
            for (;;)
            {
                // Members are counted by their compound, elements only when they are costly. As a
                // member, [1,2,3] counts as one node and ["a","b"] as three.
                if (IsNodeStart(m_current) && !CountNode())
                    return Result::Hard;
                // Elements have no name. After a comma a value must follow, so a closing bracket
                // there fails the parse.
                if (ParseValue({}) != Result::Ok)
                    return Result::Hard;
                if (Take(TokenKind::Comma))
                    continue;
                if (!Take(TokenKind::CloseBracket))
                    return Result::Hard;
                break;
            }
        }
        m_document.EndList();
        return Result::Ok;
    }

    // Containers, strings and arrays cost far more in memory than in the text.
    static bool IsNodeStart(const Token& token)
    {
        return token.kind == TokenKind::OpenBrace || token.kind == TokenKind::OpenBracket ||
               (token.kind == TokenKind::Word && token.text != "true" && token.text != "false");
    }

    // Gathers the numbers first and adds the array in one call, so a bad element leaves no partial
    // array in the document. Elements are plain integers, so arrays cannot nest and one buffer per
    // type is enough.
    template <typename T> Result CollectArray(std::string_view name, char suffix, std::vector<T>& values)
    {
        values.clear();
        for (;;)
        {
            Token token = m_current;
            Advance();
            T value;
            if (token.kind != TokenKind::Integer ||
                (suffix != 0 && token.letter != suffix && token.letter != suffix + ('a' - 'A')) ||
                !ParseInteger(token.text, value))
                return Result::Soft;
            values.push_back(value);
            if (Take(TokenKind::Comma))
                continue;
            if (!Take(TokenKind::CloseBracket))
                return Result::Soft;
            break;
        }
        m_document.AddValue(name, std::span<const T>(values));
        return Result::Ok;
    }

    Result ParseTypedArray(std::string_view name, char letter)
    {
        switch (letter)
        {
        case 'B':
            return CollectArray(name, 'B', m_bytes);
        case 'I':
            return CollectArray(name, 0, m_ints);
        default:
            return CollectArray(name, 'L', m_longs);
        }
    }

    template <typename T> Result AddParsedInteger(std::string_view name, std::string_view text)
    {
        T value;
        if (!ParseInteger(text, value))
            return Result::Soft;
        m_document.AddValue(name, value);
        return Result::Ok;
    }

    Result AddInteger(std::string_view name, const Token& token)
    {
        // The suffix sets the width, and a number without one must fit 32 bits: 3000000000 fails
        // softly, 3000000000L is read as a long.
        switch (token.letter)
        {
        case 0:
            return AddParsedInteger<std::int32_t>(name, token.text);
        case 'b':
        case 'B':
            return AddParsedInteger<std::int8_t>(name, token.text);
        case 's':
        case 'S':
            return AddParsedInteger<std::int16_t>(name, token.text);
        case 'l':
        case 'L':
            return AddParsedInteger<std::int64_t>(name, token.text);
        default:
            return Result::Soft;
        }
    }

    template <typename T> Result AddParsedDecimal(std::string_view name, std::string_view text)
    {
        T value;
        if (!ParseDecimal(text, value))
            return Result::Soft;
        m_document.AddValue(name, value);
        return Result::Ok;
    }

    Result AddDecimal(std::string_view name, const Token& token)
    {
        // Without a suffix a decimal is a double. Integer suffixes are refused, so 1.5b fails
        // softly.
        switch (token.letter)
        {
        case 0:
        case 'd':
        case 'D':
            return AddParsedDecimal<double>(name, token.text);
        case 'f':
        case 'F':
            return AddParsedDecimal<float>(name, token.text);
        default:
            return Result::Soft;
        }
    }

    Document& m_document;
    Tokenizer m_tokens;
    Token m_current;
    std::size_t m_nodes = 0;
    // Scratch space for CollectArray, kept between arrays so that its capacity is reused.
    std::vector<std::int8_t> m_bytes;
    std::vector<std::int32_t> m_ints;
    std::vector<std::int64_t> m_longs;
};
} // namespace

// True leaves the document with its root scope open. On false the content is incomplete, and
// Reader::OpenFile resets it.
bool ParseText(Document& document, std::span<const std::uint8_t> text)
{
    std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
    return TextParser(document, view).ParseDocument();
}
} // namespace ImNBT::Internal
