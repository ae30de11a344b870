#pragma once
#include <cstdint>

class cByteString;
class cFilePath;

// Detached file signatures: an RSA signature with SHA-256 (PKCS #1 v1.5) over every byte of a file, kept next to
// it in a file named like it with ".sig" appended, as Base64 text (standard alphabet, at most two '=' at the end).
// Line feeds in the signature file are ignored; every other byte, carriage returns included, counts.
//
// Results are 0 or a four-character code (foundation/result_code.h):
//   'open' 'size'                the signature (or key) file cannot be opened / read whole
//   '!rsa'                       the public key cannot be read
//   'leng' 'mod4' 'over' 'bs64'  Base64 text shorter than 4, length not a multiple of 4, output too small,
//                                character outside the alphabet
//   'init' 'updt' 'fina'         starting, feeding or finishing the digest verification failed

// Reads the signature file at the path whole, through the path's file system, and removes every line feed from it;
// the result replaces out. 'open' when it cannot be opened, 'size' when fewer bytes arrive than its size (a file
// beyond kMaxSignatureFileBytes counts as one that cannot be read whole). out is unchanged on failure.
int32_t ReadSignatureFile(cByteString& out, const cFilePath& path);

// Decodes Base64 text. With output null, size receives the decoded size (three bytes per four characters, less one
// per '=' among the last two characters) and nothing is checked beyond the length. With an output, size holds its
// capacity on entry and the decoded byte count on success. Every group before a padded last group is validated;
// the characters of the padded group are not.
int32_t Base64Decode(const cByteString& text, uint8_t* output, int32_t& size);

// Verifies data[0..length) against a Base64 signature with the RSA public key given as PEM text (SubjectPublicKeyInfo).
// verified is set false first; a result of 0 means the check ran and verified tells its outcome. A signature that
// simply does not match is no error: 0 with verified false.
int32_t VerifyFileSignature(const cByteString& publicKeyPem, const void* data, int32_t length,
                            const cByteString& signatureBase64, bool& verified);

// The same verification for data that arrives in pieces (a file too large to hold, or many files in one stream):
// Begin with the key and the signature, Update with each piece in order, Finish for the outcome. Begin answers what
// VerifyFileSignature answers before it reads data ('!rsa', the Base64 codes, 'init'); Update 'updt' (also before a
// successful Begin); Finish sets verified as VerifyFileSignature does and answers 0, 'fina', or 'init' when Begin
// did not succeed. The verifier can be begun again after Finish.
class cSignatureVerifier {
public:
    cSignatureVerifier();
    ~cSignatureVerifier();
    cSignatureVerifier(const cSignatureVerifier&) = delete;
    cSignatureVerifier& operator=(const cSignatureVerifier&) = delete;

    int32_t Begin(const cByteString& publicKeyPem, const cByteString& signatureBase64);
    int32_t Update(const void* data, int64_t length);
    int32_t Finish(bool& verified);

private:
    void Reset();

    void* mKey = nullptr;     // EVP_PKEY
    void* mContext = nullptr; // EVP_MD_CTX
    cByteString* mSignature = nullptr;
};

// The public key that checks the files shipped with the program is installed as a PEM file in the installation's
// "data" folder under this name; the build makes the key pair and signs the shipped files with it.
constexpr const char16_t* kSignatureKeyFileName = u"signature_key.pem";

// Reads the installed public key: installFolder/"data"/kSignatureKeyFileName, whole. Only the installation folder is
// taken, so the key can come from nowhere else. 0, 'open' or 'size'; on failure pem is left empty, so that
// VerifyFileSignature answers '!rsa' with it.
int32_t ReadSignatureKey(cByteString& pem, const cFilePath& installFolder);

// Largest signature or key file read: far above the Base64 text of any RSA signature or PEM public key in use.
constexpr int64_t kMaxSignatureFileBytes = 65536;
